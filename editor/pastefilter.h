#pragma once

#include <QTextDocumentFragment>

class QString;

// What pasted HTML keeps in a case document: its paragraphs with their text, bold, italic and
// underline, headings and bulleted or numbered lists. Everything else (fonts, sizes, colours,
// tables, pictures, links, style sheets) is dropped, so that a text from a word processor looks
// like the rest of the document. Nothing the HTML names is ever loaded.
QTextDocumentFragment simpleFormattingOf(QString const& html);
