#pragma once

#include <QString>

class QImage;

// A picture file of any kind the windows show (zone pictures, photos): JPEG
// through libjpeg, the other formats (BMP, GIF, ICO, PNG, ...) through the
// platform's image readers.
namespace PictureFile {

// Reads the whole picture. False with `error` set (in the program's words,
// naming the file) when the file is missing or is not a readable picture;
// `image` is then left as it was. `image` may be null to only check.
bool read(const QString &path, QImage *image, QString *error = nullptr);

} // namespace PictureFile
