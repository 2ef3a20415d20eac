#pragma once

#include "kvkitgui_export.h"
#include "savefile.h"

#include <QString>

class QTextDocument;

// Writes `document` in the format that the file name's suffix names (".html": HTML in UTF-8).
// The file is replaced only by a complete copy: on any failure the old file stays and the
// result says why.
KVKITGUI_EXPORT WriteResult writeHTML(QString const& fileName, QTextDocument* document);
