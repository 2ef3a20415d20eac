#pragma once

#include "kvkit_export.h"
#include "savefile.h"

#include <QJsonObject>
#include <QString>

// Every record file is read and written whole through these two.
// `object` is assigned only when the file is a regular file of at most MaxRecordFileSize bytes
// (recordcheck.h; read through readBoundedFile, so a pipe or a device is refused without
// blocking) holding a JSON document whose top level is
// an object.
KVKIT_EXPORT bool readJSON(QString const& fileName, QJsonObject& object);

// Writes the indented form of `object` (keys in ascending order). The file is replaced only by
// a complete copy: on any failure the old file stays as it was and the result says why.
KVKIT_EXPORT WriteResult writeJSON(QString const& fileName, QJsonObject const& object);
