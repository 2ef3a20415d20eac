#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

// How the library compares paths and which names it makes, the same on every platform: the target
// platform ignores letter case and drops a trailing dot or space of each path segment, so names
// that differ only so name one file there. Inside the library only.

// `path` as Windows compares it: each segment without its trailing dots and spaces, every letter
// in upper case.
QString windowsPathKey(QString const& path);

// Whether the absolute `path` is `root` or lies below it as Windows compares names (windowsPathKey),
// on every platform: for checks that refuse what might land inside.
bool mayLieWithin(QString const& path, QString const& root);

// surelyLiesWithin, for checks that accept only what surely lies inside, is in fileutils.h.

// Whether every segment of the relative `name`, "." and empty ones aside, is a plain folder name
// (isPlainFolderName): nothing that Windows would change or refuse.
bool hasPlainSegments(QString const& name);

// The nearest part of `path` that is on disk (a dangling link counts); the parts below it go to
// `missing`, outermost first, as absolute paths.
QFileInfo nearestOnDisk(QString const& path, QStringList& missing);

// Whether each of the absolute `paths` ends in a plain folder name.
bool allNamesPlain(QStringList const& paths);
