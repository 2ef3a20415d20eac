#pragma once

#include <QString>

// The HTML `html` of a section's document (a question, the mentor's answer) reduced to what a
// report page may show of it: paragraphs, line breaks, headings, lists, tables, quotations and
// preformatted text, bold, italic, underline and struck-out text, sub- and superscripts. Qt's
// rich text writes italics, bold and underline as a span's style: they become <i>, <b> and <u>.
// Every attribute is dropped (no style, link, source or event handler survives), scripts, style
// sheets, the head and embedded objects are left out with their contents, pictures and every
// other element are left out but their text is kept, and the elements are closed in order.
// Built on Qt Core alone.
QString sanitizedHtml(QString const& html);
