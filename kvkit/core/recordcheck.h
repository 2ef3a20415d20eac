#pragma once

#include "boundedfile.h"
#include "kvkit_export.h"

#include <QByteArray>
#include <QFileInfo>
#include <QJsonObject>
#include <QString>

// The largest record file (section, solution, settings, groups) that a check reads; a larger one
// is reported rather than read into memory.
constexpr qint64 MaxRecordFileSize = 16 * 1024 * 1024;

// In a few Russian words, why a file of at most `maxSize` bytes was not read: "файл не найден",
// "это не обычный файл", "файл слишком большой (больше N МБ)" or "файл не читается".
KVKIT_EXPORT QString fileRefusalText(FileRefusal refusal, qint64 maxSize);

// The bytes of `path` when it is a regular file of at most `maxSize` bytes (not null for an
// empty file), read through readBoundedFile. Otherwise a null array, and `problem` says why
// (fileRefusalText).
KVKIT_EXPORT QByteArray readFileForCheck(QString const& path, qint64 maxSize, QString& problem);
// The same for a file a listing has just found.
KVKIT_EXPORT QByteArray readFileForCheck(QFileInfo const& file, qint64 maxSize, QString& problem);

// The top-level object of the JSON record file `path`. On failure false, and `problem` says why:
// the file is missing, unreadable or too large, the JSON is broken (with its line and column),
// or its top level is no object.
KVKIT_EXPORT bool readRecordForCheck(QString const& path, QJsonObject& object, QString& problem);
KVKIT_EXPORT bool readRecordForCheck(QFileInfo const& file, QJsonObject& object, QString& problem);

// The top-level object of the JSON record `bytes`, read from a file by other means; the JSON part
// of readRecordForCheck, with the same problems.
KVKIT_EXPORT bool parseRecordForCheck(QByteArray const& bytes, QJsonObject& object, QString& problem);

// "строка L, столбец C" of the character at `offset` of the UTF-8 `bytes`, both counted from 1.
KVKIT_EXPORT QString lineAndColumn(QByteArray const& bytes, int offset);
