#include "platform/Jpeg.h"

#include <QFile>
#include <QImage>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to the decoder with the library's message kept.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->escape, 1);
}

// Warnings (a premature end of the data among them) make the picture
// incomplete; they are treated as errors.
void onWarning(j_common_ptr info, int level)
{
    if (level < 0)
        onError(info);
}

// The decoding itself, free of objects with destructors between setjmp and
// the last libjpeg call, so the jump skips nothing that needs cleaning.
bool decode(const QByteArray &data, QImage *out, char *message)
{
    jpeg_decompress_struct info;
    ErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.emit_message = onWarning;
    manager.message[0] = '\0';
    QImage *volatile picture = nullptr;
    if (setjmp(manager.escape)) {
        jpeg_destroy_decompress(&info);
        delete picture;
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", manager.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    picture = new QImage(int(info.output_width), int(info.output_height),
                         info.output_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (picture->isNull())
        std::longjmp(manager.escape, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *out = *picture;
    delete picture;
    return true;
}

} // namespace

bool Jpeg::looksLikeJpeg(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    return head.size() == 3 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xD8 && quint8(head[2]) == 0xFF;
}

bool Jpeg::read(const QString &path, QImage *image, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    char message[JMSG_LENGTH_MAX] = {};
    QImage decoded;
    if (!decode(data, &decoded, message)) {
        if (error)
            *error = message[0] ? QString::fromLocal8Bit(message) : QStringLiteral("not a JPEG picture");
        return false;
    }
    *image = decoded;
    return true;
}
