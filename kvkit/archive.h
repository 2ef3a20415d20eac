#pragma once

#include "kvkit_export.h"

#include <QString>

// Writes a zip archive of the contents of `folder` (entry names relative to it, in code page
// IBM 866 after KVKit::init()). The archive is made beside `zipFile`, read back whole, and only
// then takes its place: on failure an older file of that name stays as it was.
KVKIT_EXPORT bool compress(QString const& folder, QString const& zipFile);

// Unpacks `zipFile` into `folder`. Every entry is checked first: an absolute name, a drive
// letter, a backslash, a ".." component or a symbolic link makes the result false and nothing
// is written. An archive without entries or that cannot be read also gives false.
KVKIT_EXPORT bool extract(QString const& zipFile, QString const& folder);
