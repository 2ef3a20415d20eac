/*
 * Reads a picture file into memory, learns its pixel size before decoding, and chooses between a
 * full decode, a scaled one and a null image.
 */
#include "resourcefile.h"

#include "boundedfile.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace {

qint64 pixelsOf(QSize const& size)
{
    // Widened first: 65536 x 65536 would overflow an int product.
    return qint64(size.width()) * size.height();
}

// What a picture of `size`, more pixels than MaxPicturePixels, is decoded at.
QSize scaledDecodeSize(QSize const& size, QSize const& shownSize)
{
    if (shownSize.isValid() && !shownSize.isEmpty() && pixelsOf(shownSize) <= MaxPicturePixels)
        return shownSize;
    // Both sides shrink by the root of the ratio: 16384 x 8192 is four times the limit, so 0.5
    // gives 8192 x 4096.
    double const factor = std::sqrt(double(MaxPicturePixels) / double(pixelsOf(size)));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

} // namespace

QImage readPicture(QDir const& folder, QString const& name, QSize const& shownSize)
{
    QByteArray bytes = readFileInside(folder, name, MaxPictureFileSize);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QImage();
    if (pixelsOf(size) <= MaxPicturePixels)
        return reader.read();
    // A format that cannot decode scaled would unpack the whole picture first.
    if (pixelsOf(size) > MaxScaledPicturePixels || !reader.supportsOption(QImageIOHandler::ScaledSize))
        return QImage();
    // Set before read(), since the decoder scales while it unpacks.
    reader.setScaledSize(scaledDecodeSize(size, shownSize));
    return reader.read();
}
