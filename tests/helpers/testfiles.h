#pragma once

#include <QByteArray>
#include <QMetaType>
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

// What anyone with write access to a shared folder can put where a program expects a regular
// file: each would block a reader that waits on it, or never let one reach the end.
enum class HostileFile {
    Pipe,
    // A link to a pipe beside it, named as the link with ".pipe" added.
    LinkToPipe,
    // A link to the endless device /dev/zero.
    LinkToZero,
    // A link to a missing file beside it, named as the link with ".gone" added.
    LinkToNothing,
    Folder,
    // A regular file one byte larger than the reader's cap.
    Oversize,
};
Q_DECLARE_METATYPE(HostileFile)

// Lays out `kind` at `path`, making its folders first; an oversized file begins with `head` and
// holds one byte more than `cap`, as a hole.
bool makeHostileFile(
    HostileFile kind, QString const& path, qint64 cap = 0, QByteArray const& head = QByteArray());

// Whether `kind` is made of what only a Unix file system has (KVK_SKIP_WITHOUT_UNIX_FILES).
bool needsUnixFiles(HostileFile kind);

// Every file below `root`, hidden ones included, with its bytes and modification time: what a
// step that must write nothing has to leave exactly as it was.
QStringList treeState(QString const& root);

// The paths of every file below `root` relative to it, hidden ones included, sorted.
QStringList fileNamesBelow(QString const& root);
