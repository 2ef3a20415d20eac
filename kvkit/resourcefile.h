#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// What a shown document may take from disk. Larger files, and pictures of more pixels (a small
// compressed file can unpack into gigabytes), are treated as missing.
constexpr qint64 MaxResourceFileSize = 8 * 1024 * 1024;
constexpr qint64 MaxPicturePixels = 32 * 1024 * 1024;

// The bytes of `path` when it is a regular file (no device, pipe or folder) of at most
// MaxResourceFileSize bytes (empty but not null for an empty file); a null array otherwise.
KVKIT_EXPORT QByteArray readResourceFile(QString const& path);

// The picture in `path`, its format told by its content, when readResourceFile takes the file
// and the picture states a size of at most MaxPicturePixels; a null image otherwise.
KVKIT_EXPORT QImage readPicture(QString const& path);
