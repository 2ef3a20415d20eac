#pragma once

#include "kvkit_export.h"

#include <QString>

// Qt's text layout takes time that grows far faster than the text for some shapes of HTML: each
// level of tables inside tables about doubles it (20 levels take seconds, 3,000 for ever), and
// elements nested very deep, a list of very many items or simply very many elements take
// minutes and gigabytes. A document beyond the limits below is broken: it is refused before
// anything lays it out. No real case document comes near them.
constexpr int MaxTableNesting = 6;
constexpr int MaxElementNesting = 100;
constexpr int MaxListItems = 1000;
constexpr int MaxDocumentElements = 50000;

// True when `html` keeps within the limits. One pass over its tags, without building anything:
// elements nest as their end tags close them (an end tag closes up to its own start tag, one
// without a start tag is ignored, as Qt reads them); elements whose end tag may be left out
// (paragraphs, list items, table cells and rows) and empty ones (line breaks, images) do not
// nest. Comments and the contents of style sheets and scripts are passed over.
KVKIT_EXPORT bool fitsLayoutLimits(QString const& html);
