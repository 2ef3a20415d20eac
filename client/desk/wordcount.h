#pragma once

#include <QString>

// The number of words in `text`: runs of letters and digits, with a hyphen or an apostrophe
// inside a word ("кто-то", "1990-х") and a point or comma inside a number ("3,14") keeping it
// one word. Dashes, punctuation and spaces alone make no word.
int countWords(QString const& text);
