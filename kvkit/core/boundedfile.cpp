#include "boundedfile.h"

#include "fileutils.h"

#include <QFile>
#include <QFileInfo>

QString regularFileInside(QDir const& folder, QString const& name)
{
    QString const path = pathInside(folder, name);
    if (path.isNull())
        return QString();
    // Follows links: one that leads to a device or a folder inside is no file either.
    QFileInfo const info(path);
    if (!info.isFile())
        return QString();
    // The resolved path is what was checked; opening it does not pass through the links again.
    return info.canonicalFilePath();
}

QByteArray readBoundedFile(QString const& path, qint64 maxSize)
{
    QFileInfo const info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > maxSize)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A file that changes while it is read, growing past the cap perhaps, is not taken.
    QByteArray bytes = file.read(info.size() + 1);
    if (bytes.size() != info.size() || file.error() != QFileDevice::NoError)
        return QByteArray();
    return bytes.isNull() ? QByteArray("") : bytes;
}

QByteArray readFileInside(QDir const& folder, QString const& name, qint64 maxSize)
{
    QString const path = regularFileInside(folder, name);
    return path.isNull() ? QByteArray() : readBoundedFile(path, maxSize);
}
