#pragma once

#include "kvkitgui_export.h"

#include <QDir>
#include <QImage>
#include <QString>

// Pictures of more pixels are decoded only scaled down, by a format that decodes scaled (JPEG, as
// phone photos are), and up to MaxScaledPicturePixels; beyond that, or in another format, they
// are treated as missing: a small compressed file can unpack into gigabytes.
constexpr qint64 MaxPicturePixels = 32 * 1024 * 1024;
constexpr qint64 MaxScaledPicturePixels = 256 * 1024 * 1024;

// The picture that the relative `name` names inside `folder`, its format told by its content,
// when readFileInside (boundedfile.h) takes the file and the picture states a size of at most
// MaxPicturePixels; a null image otherwise. A larger picture (see above) comes scaled to
// `shownSize` where that is given and within MaxPicturePixels, else to the most pixels allowed
// in its own proportions.
KVKITGUI_EXPORT QImage readPicture(QDir const& folder, QString const& name, QSize const& shownSize = QSize());
