#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a fixture file whole, making its folders first; false when any byte did not land.
bool writeFile(QString const& path, QByteArray const& bytes);

// The file's bytes, or empty when it cannot be read.
QByteArray fileBytes(QString const& path);

// A file of `size` bytes that begins with `head`; the rest is a hole, so even a large one costs
// no disk space.
bool writeSparseFile(QString const& path, QByteArray const& head, qint64 size);

// A named pipe: opening it to read waits for a writer that never comes. Never on Windows.
bool makePipe(QString const& path);

// Symbolic links, named pipes and device files as a Unix file system has them: Windows has no
// pipes or devices in a folder, Qt's link() makes a shortcut (a plain file) there, and a real
// symbolic link needs a privilege. A test built on them skips on Windows, saying so.
#ifdef Q_OS_WIN
#define KVK_SKIP_WITHOUT_UNIX_FILES()                                                                        \
    QSKIP("needs Unix symbolic links, named pipes or device files, which Windows does not make here")
#else
#define KVK_SKIP_WITHOUT_UNIX_FILES()                                                                        \
    do {                                                                                                     \
    } while (false)
#endif

// Every file below `root`, hidden ones included, with its bytes and modification time: what a
// step that must write nothing has to leave exactly as it was.
QStringList treeState(QString const& root);

// The paths of every file below `root` relative to it, hidden ones included, sorted.
QStringList fileNamesBelow(QString const& root);
