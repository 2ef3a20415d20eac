#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

// When two copies of a solution hold different texts of one rank for a case (two interim answers
// of one version, or two entered ones), a merge keeps one text as the answer's document and the
// other beside it, in a file of its own: "<document base> (другой текст).html", then
// "<document base> (другой текст 2).html" and so on. The solution file does not name these files;
// they are found by their names alone.

// How many other texts of one document are kept at most.
constexpr int MaxOtherTexts = 20;

// What every name of such a file holds after the document's base name: " (другой текст".
KVKIT_EXPORT QString otherTextMark();

// The name of the `number`th (from 1) file keeping another text of `documentName`, in the same
// subfolder. The document's suffix is kept, except that a name a listing takes for a solution
// (".kvsol") or no suffix at all becomes ".html".
KVKIT_EXPORT QString otherTextFileName(QString const& documentName, int number);

using NamePredicate = std::function<bool(QString const&)>;

// The names that stand beside `documentName` in `folder` keeping other texts of it, in number
// order: the look stops at the first number with nothing there. `isTaken` tells the names that
// belong to something else (another answer's document, the solution file), which are skipped.
// `stands`, where given, tells which names stand (from a listing made already); otherwise the
// folder is looked at, and only a regular file counts.
KVKIT_EXPORT QStringList otherTextFiles(QDir const& folder, QString const& documentName,
    NamePredicate const& isTaken, NamePredicate const& stands = nullptr);

// Whether `bytes` are kept already as another text of `documentName` in `folder`.
KVKIT_EXPORT bool holdsOtherText(
    QDir const& folder, QString const& documentName, QByteArray const& bytes, NamePredicate const& isTaken);

// Keeps `bytes` as another text of `documentName` in `folder`, in the first free name, unless one
// of the files holds them already: a text is kept once, whatever the number of merges. Written
// through the atomic writer. False when it could not be kept (every name taken, a failed write).
KVKIT_EXPORT bool keepOtherText(
    QDir const& folder, QString const& documentName, QByteArray const& bytes, NamePredicate const& isTaken);
