#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <limits>

// The one way the programs open a file to read it. Section and solution files, the groups file
// and whatever a data file names can come from anyone with write access to a shared folder, so a
// file is read only when
// - it is a regular file (a folder, a device or a pipe would be read without end or block the
//   program), told from the open file itself: on Unix the path is opened without blocking and
//   without following a link, and only then looked at, so nothing swapped in between is read;
// - it holds no more than a cap that no real file of its kind reaches; and, for a name that a
//   data file chose,
// - it stays inside the folder it belongs to (pathInside, every link resolved).
// Whatever fails any of these reads as a missing file: a null path or a null array.

// Documents: HTML and style sheets.
constexpr qint64 MaxDocumentFileSize = 16 * 1024 * 1024;
// Picture files, before decoding (resourcefile.h limits the decoded size).
constexpr qint64 MaxPictureFileSize = 32 * 1024 * 1024;
// For a reader that takes the file in pieces (a copy), where its size costs no memory.
constexpr qint64 AnyFileSize = std::numeric_limits<qint64>::max();

// Why a file was not opened or read.
enum class FileRefusal {
    None,
    // Nothing there, or a link that leads nowhere.
    Missing,
    // A folder, a device, a pipe or a socket, or a link to one.
    NotAFile,
    TooLarge,
    // There, but the system would not open or read it.
    Unreadable,
};

// What openBoundedFile found.
struct OpenedFile {
    FileRefusal refusal = FileRefusal::Missing;
    // At the time of the open.
    qint64 size = -1;
    // Milliseconds since the epoch (UTC).
    qint64 lastModified = -1;

    bool isOpen() const { return refusal == FileRefusal::None; }
};

// Opens `path` read-only into `file` (which must be closed) when it is a regular file of at most
// `maxSize` bytes, for a reader that takes it in pieces (an archive, a copy). A link in the last
// place of the path is resolved first and what it leads to is opened, again without following a
// link; a link anywhere in the path leads where it leads.
KVKIT_EXPORT OpenedFile openBoundedFile(QString const& path, qint64 maxSize, QFile& file);

// The rest of the open `file` up to its end (empty but not null for an empty file), when that is
// at most `maxSize` bytes; a null array and the reason otherwise. The file may have grown since
// it was opened: only the cap counts. `sizeAtOpen`, what openBoundedFile found, spares a look.
KVKIT_EXPORT QByteArray readToEnd(QFile& file, qint64 maxSize, FileRefusal& refusal, qint64 sizeAtOpen = -1);

// The canonical path of the relative `name` inside `folder` when it names a regular file there,
// reached through no link that leads out; a null string otherwise.
KVKIT_EXPORT QString regularFileInside(QDir const& folder, QString const& name);

// The bytes of `path` when it is a regular file of at most `maxSize` bytes (empty but not null
// for an empty file); a null array otherwise, and `refusal` says why. For paths that no data
// file chose.
// `lastModified`, when given, gets the file's time of last change as the open found it
// (milliseconds since the epoch, UTC).
KVKIT_EXPORT QByteArray readBoundedFile(QString const& path, qint64 maxSize);
KVKIT_EXPORT QByteArray readBoundedFile(
    QString const& path, qint64 maxSize, FileRefusal& refusal, qint64* lastModified = nullptr);

#ifdef Q_OS_UNIX
// The same for the entry `name` of the open folder `folderFd`, for a walk that holds its folder
// open: nothing is looked up but the name. A link there is refused (NotAFile); the walk resolves
// links itself.
KVKIT_EXPORT QByteArray readBoundedFileAt(
    int folderFd, QString const& name, qint64 maxSize, FileRefusal& refusal, qint64* lastModified = nullptr);
#endif

// The bytes of what `name` names inside `folder`: readBoundedFile of regularFileInside.
KVKIT_EXPORT QByteArray readFileInside(QDir const& folder, QString const& name, qint64 maxSize);
