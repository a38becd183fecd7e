#pragma once

#include <QString>

class QImage;

// JPEG pictures decoded by libjpeg itself (photos, zone pictures), so that a
// damaged or truncated file gives a clear error instead of a half picture.
namespace Jpeg {

// True when the file starts with the JPEG start-of-image marker.
bool looksLikeJpeg(const QString &path);

// Decodes the whole file into `image` (RGB, or grey for a one-channel
// picture). False with `error` set when the file cannot be read or is not
// a complete JPEG picture; `image` is then left as it was.
bool read(const QString &path, QImage *image, QString *error);

} // namespace Jpeg
