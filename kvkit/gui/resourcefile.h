#pragma once

#include "kvkitgui_export.h"

#include <QDir>
#include <QImage>
#include <QString>

// Pictures of more pixels are treated as missing: a small compressed file can unpack into
// gigabytes.
constexpr qint64 MaxPicturePixels = 32 * 1024 * 1024;

// The picture that the relative `name` names inside `folder`, its format told by its content,
// when readFileInside (boundedfile.h) takes the file and the picture states a size of at most
// MaxPicturePixels; a null image otherwise.
KVKITGUI_EXPORT QImage readPicture(QDir const& folder, QString const& name);
