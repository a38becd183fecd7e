#include "platform/PictureFile.h"

#include "platform/Jpeg.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

bool PictureFile::read(const QString &path, QImage *image, QString *error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        if (error)
            *error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    const QString suffix = info.suffix().toLower();
    QImage picture;
    QString why;
    bool ok = false;
    // The content decides; a JPEG named otherwise is still a JPEG, and a
    // file named .jpg that is not one is refused by the decoder.
    if (Jpeg::looksLikeJpeg(path) || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        ok = Jpeg::read(path, &picture, &why);
    } else {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        ok = reader.read(&picture);
        if (!ok)
            why = reader.errorString();
    }
    if (!ok || picture.isNull()) {
        if (error)
            *error = QStringLiteral("%1: not a readable picture (%2)").arg(path, why.isEmpty() ? QStringLiteral("empty") : why);
        return false;
    }
    if (image)
        *image = picture;
    return true;
}
