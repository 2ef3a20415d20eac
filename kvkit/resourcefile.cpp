#include "resourcefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QByteArray readResourceFile(QString const& path)
{
    // A device or a pipe would be read without end or block the program.
    QFileInfo const info(path);
    if (!info.isFile() || info.size() > MaxResourceFileSize)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(MaxResourceFileSize + 1);
    if (bytes.size() > MaxResourceFileSize)
        return QByteArray();
    return bytes.isNull() ? QByteArray("") : bytes;
}

QImage readPicture(QString const& path)
{
    QByteArray bytes = readResourceFile(path);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return QImage();
    return reader.read();
}
