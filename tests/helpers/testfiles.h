#pragma once

#include <QByteArray>
#include <QString>

// Writes a fixture file whole, making its folders first; false when any byte did not land.
bool writeFile(QString const& path, QByteArray const& bytes);

// The file's bytes, or empty when it cannot be read.
QByteArray fileBytes(QString const& path);
