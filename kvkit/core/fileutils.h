#pragma once

#include "kvkit_export.h"
#include "savefile.h"

#include <QDir>
#include <QString>

// The folder at `path`, created with its missing parents when it does not exist yet and each of
// their names is a plain folder name (isPlainFolderName).
KVKIT_EXPORT QDir getDir(QString const& path);

// Creates the folder `name` under `parent`, or the first free of "name_0" ... "name_99", and
// gives its absolute path; empty when none could be made or `name` is not a plain folder name
// (isPlainFolderName: one that Windows would change or refuse is refused on every platform).
// Only a name that is taken leads to the next one: a refusal for another reason (a folder that is
// read-only or gone) ends the search.
KVKIT_EXPORT QString getNewDir(QString const& parent, QString const& name);

// An absolute path in `dir` for the last component of `fileName`, or for the first free of
// "base_0.suffix" ... "base_99.suffix" ("base_0" ... without a suffix); empty when all are taken
// or the last component is no plain folder name (isPlainFolderName). Creates nothing.
KVKIT_EXPORT QString getNewFileName(QString const& dir, QString const& fileName);

// Whether the clean absolute `path` is `root` or lies below it as this platform's file system
// compares names (a root folder such as "/" included): for checks that accept only what surely
// lies inside. Names are compared as given: resolve links first where they matter.
KVKIT_EXPORT bool surelyLiesWithin(QString const& path, QString const& root);

// The absolute path of the folder of the user `userName` inside the place folder `base`, made
// when missing: the layout of the solution places (place folder / user name / solution folder).
// Null when `base` is empty, the user name is no plain folder name (isPlainFolderName; it comes
// from a data file or the keyboard and must name exactly one folder inside `base`), or the folder
// cannot be made. Touches no shared state, so any thread may call it.
KVKIT_EXPORT QString userFolderIn(QString const& base, QString const& userName);

// True when the folder has no entries at all, hidden ones included (or does not exist).
KVKIT_EXPORT bool isDirEmpty(QDir const& dir);
KVKIT_EXPORT bool isDirEmpty(QString const& path);

// Makes `target` a copy of `source`. The old target is replaced only by a complete copy: on
// any failure it stays as it was and the result says why. The source is opened as
// openBoundedFile opens a file, of any size: a pipe, a device or a folder is refused without
// blocking. The target's name is taken as saveWhole takes it.
KVKIT_EXPORT WriteResult copyWithOverwrite(QString const& source, QString const& target);

// Copies the visible contents of the existing folder `source` into the existing folder
// `target`, recursively; stops with false at the first file that is already there or fails. Each
// file is opened as openBoundedFile opens one: a pipe or a device stops the copy without blocking.
KVKIT_EXPORT bool copyDir(QDir const& source, QDir const& target);
KVKIT_EXPORT bool copyDir(QString const& source, QString const& target);

// The absolute path of the relative `name` inside `folder`, or a null string when the name is
// empty or absolute, has a drive letter, climbs out with "..", has a segment that is no plain
// folder name (isPlainFolderName: Windows would write "a./b" as "a/b"), or passes through a link
// that leads out of the folder. Names taken from data files go through this before any write.
KVKIT_EXPORT QString pathInside(QDir const& folder, QString const& name);

// The size of the regular file that the relative `name` names inside `folder`, as pathInside
// allows it; -1 when there is none. A plain entry of the folder that is no link takes one look
// at the disk.
KVKIT_EXPORT qint64 regularFileSizeInside(QDir const& folder, QString const& name);
