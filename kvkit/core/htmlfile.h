#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QString>

class QByteArray;
class QDir;

// Why the client would not show a document that reads.
enum class DocumentRefusal {
    None,
    // Plain text: no document type, "&lt;" or known tag before the first line break.
    NoMarkup,
    // Beyond what the text layout can take (layoutlimits.h).
    TooComplex,
};

// What readHTML decides about the decoded text of a document: the one test that the client's
// view, the section editor and the organiser's check share.
KVKIT_EXPORT DocumentRefusal documentRefusal(QString const& text);

// The text of the HTML document in `fileName`, decoded by its byte-order mark or charset
// declaration (UTF-8 when it has neither). A null string when the file is no regular file of at
// most MaxDocumentFileSize bytes (boundedfile.h), holds no markup, or goes beyond what the text
// layout can take (layoutlimits.h): a broken document reads as a missing one.
KVKIT_EXPORT QString readHTML(QString const& fileName);

// The same for a document that a data file names: `name` is read only inside `folder`, as
// readFileInside (boundedfile.h) allows.
KVKIT_EXPORT QString readHTML(QDir const& folder, QString const& name);

// Whether a file's bytes, read already, read as a document as readHTML takes them.
KVKIT_EXPORT bool readsAsDocument(QByteArray const& bytes);
