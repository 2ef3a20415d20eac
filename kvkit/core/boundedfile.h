#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// The one way to read a file that a data file names: a section's documents and pictures, the
// pictures and style sheets inside a document, a saved answer. Section and solution files can come
// from anyone with write access to a shared folder, so such a name is read only when
// - it stays inside the folder it belongs to (pathInside, every link resolved),
// - it names a regular file (a folder, a device or a pipe would be read without end or block
//   the program), and
// - the file holds no more than a cap that no real case file reaches.
// Whatever fails any of these reads as a missing file: a null path or a null array.

// Documents: HTML and style sheets.
constexpr qint64 MaxDocumentFileSize = 16 * 1024 * 1024;
// Picture files, before decoding (resourcefile.h limits the decoded size).
constexpr qint64 MaxPictureFileSize = 32 * 1024 * 1024;

// The canonical path of the relative `name` inside `folder` when it names a regular file there,
// reached through no link that leads out; a null string otherwise.
KVKIT_EXPORT QString regularFileInside(QDir const& folder, QString const& name);

// The bytes of `path` when it is a regular file of at most `maxSize` bytes (empty but not null
// for an empty file); a null array otherwise. For paths that no data file chose.
KVKIT_EXPORT QByteArray readBoundedFile(QString const& path, qint64 maxSize);

// The bytes of what `name` names inside `folder`: readBoundedFile of regularFileInside.
KVKIT_EXPORT QByteArray readFileInside(QDir const& folder, QString const& name, qint64 maxSize);
