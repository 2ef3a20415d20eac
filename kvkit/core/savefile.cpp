/*
 * Writes a file all or nothing: saveWhole() commits QSaveFile's temporary file only after
 * writeAll() has seen every byte taken.
 */
#include "savefile.h"

#include <QSaveFile>

bool writeAll(QIODevice& device, QByteArray const& bytes)
{
    return device.write(bytes) == bytes.size();
}

bool saveWhole(QString const& fileName, QByteArray const& bytes)
{
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeAll(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
