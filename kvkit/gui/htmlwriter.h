#pragma once

#include "kvkitgui_export.h"
#include "savefile.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// The bytes of `document` in the format that the file name's suffix names (".html": HTML in
// UTF-8); null when it cannot be formatted.
KVKITGUI_EXPORT QByteArray formattedDocument(QString const& fileName, QTextDocument* document);

// Writes `document` in the format that the file name's suffix names (".html": HTML in UTF-8).
// The file is replaced only by a complete copy: on any failure the old file stays and the
// result says why.
KVKITGUI_EXPORT WriteResult writeHTML(QString const& fileName, QTextDocument* document);
