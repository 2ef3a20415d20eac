#pragma once

#include "caseimage.h"
#include "kvkitgui_export.h"

#include <QDir>
#include <QString>

class QTextEdit;

// A case document's picture is kept out of its HTML: it joins the text only when shown, as an
// image resource of the editor's document under the picture's file name, in a block of its own
// above or below the text.

// Puts the picture (its file name taken inside `dir` only, as readPicture of resourcefile.h
// reads it) into a new block at the start (Top) or the end of the editor's document. A picture
// that cannot be read shows as an empty area of the stated size; a picture without a stated size
// is shown at its own size.
KVKITGUI_EXPORT void addImage(QDir dir, CaseImage const& image, QTextEdit* edit);

// Fills a newly made, empty editor with `html` and the picture.
KVKITGUI_EXPORT void setImageAndHTML(QDir dir, CaseImage const& image, QString const& html, QTextEdit* edit);
