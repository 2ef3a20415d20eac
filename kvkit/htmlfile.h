#pragma once

#include "kvkit_export.h"

#include <QString>

class QTextDocument;

// The text of the HTML document in `fileName`, decoded by its byte-order mark or charset
// declaration (UTF-8 when it has neither); a null string when the file cannot be read or holds
// no markup.
KVKIT_EXPORT QString readHTML(QString const& fileName);

// Writes `document` in the format that the file name's suffix names (".html": HTML in UTF-8).
// The file is replaced only by a complete copy: on any failure the old file stays and the
// result is false.
KVKIT_EXPORT bool writeHTML(QString const& fileName, QTextDocument* document);
