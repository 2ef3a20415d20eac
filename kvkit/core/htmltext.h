#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QString>

// The text of an HTML document's bytes, decoded by their byte-order mark or charset declaration
// and as UTF-8 when they have neither.
KVKIT_EXPORT QString decodeHtml(QByteArray const& bytes);

// What a reader sees of an HTML text, without any markup: paragraphs and line breaks become line
// ends, character references are resolved, and the head, scripts and style sheets are left out.
// Built on Qt Core alone, so that programs without a GUI can read documents.
KVKIT_EXPORT QString plainTextOfHtml(QString const& html);

// Whether the HTML text shows anything: visible text or a picture.
KVKIT_EXPORT bool htmlShowsSomething(QString const& html);
