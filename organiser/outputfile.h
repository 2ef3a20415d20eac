#pragma once

#include <QSaveFile>
#include <QString>

// A report file written piece by piece and put in place only when complete: a failed write or an
// interrupted run leaves an older file of that name as it was.
class OutputFile {
public:
    explicit OutputFile(QString const& path);

    bool open();
    // Appends `text` in UTF-8; after a failure every later call does nothing.
    void write(QString const& text);
    void writeBytes(QByteArray const& bytes);
    // Puts the file in place; false when any write failed or the file could not be replaced.
    bool commit();

private:
    QSaveFile m_file;
    bool m_ok = false;
};
