#pragma once

#include <QTextCharFormat>
#include <QTextDocumentFragment>
#include <QTextTableFormat>

class QString;

// What pasted HTML keeps in a case document: its paragraphs with their text, bold, italic and
// underline, headings, bulleted or numbered lists, tables (rows, columns and joined cells, each
// cell's text kept the same way, in the documents' own plain table look) and links to web pages
// and mail addresses. Everything else (fonts, sizes, colours, pictures, other links, style
// sheets) is dropped, so that a text from a word processor looks like the rest of the document.
// Nothing the HTML names is ever loaded.
QTextDocumentFragment simpleFormattingOf(QString const& html);

// Whether `href` may be a link of a case document: a web page (http, https) or a mail address.
bool isDocumentLink(QString const& href);

// The look of a link to `href` in a case document, as Qt's HTML reader gives <a href>.
QTextCharFormat linkFormat(QString const& href);

// The look of every table of a case document: thin borders, a little room in the cells, the
// width of the page.
QTextTableFormat documentTableFormat();
