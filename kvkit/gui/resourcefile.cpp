/*
 * Loads the whole bounded file, then checks the size its header states, so that an oversized
 * picture is refused before its pixels are unpacked.
 */
#include "resourcefile.h"

#include "boundedfile.h"

#include <QBuffer>
#include <QImageReader>

QImage readPicture(QDir const& folder, QString const& name)
{
    QByteArray bytes = readFileInside(folder, name, MaxPictureFileSize);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return QImage();
    return reader.read();
}
