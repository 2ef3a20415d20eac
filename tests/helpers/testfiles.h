#pragma once

#include <QByteArray>
#include <QString>

// Writes a fixture file whole, making its folders first; false when any byte did not land.
bool writeFile(QString const& path, QByteArray const& bytes);

// The file's bytes, or empty when it cannot be read.
QByteArray fileBytes(QString const& path);

// A file of `size` bytes that begins with `head`; the rest is a hole, so even a large one costs
// no disk space.
bool writeSparseFile(QString const& path, QByteArray const& head, qint64 size);

// A named pipe: opening it to read waits for a writer that never comes.
bool makePipe(QString const& path);
