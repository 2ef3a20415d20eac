#pragma once

#include "kvkitgui_export.h"

#include <QString>
#include <QVector>

// Where a word to check stands in a text.
struct SpellingWord {
    int start = -1;
    int length = 0;

    bool isValid() const { return start >= 0; }
    QString in(QString const& text) const { return text.mid(start, length); }
};

// The words of `text` that the Russian spell checker judges: Unicode words, with the parts of
// a hyphenated word ("кто-то", "Ростов-на-Дону") taken as one. Left alone are words with a digit
// ("2023", "7-го") and words without a Cyrillic letter (English names, Roman numerals), which a
// Russian dictionary cannot know; a word that mixes scripts ("мaма" with a Latin "a") is judged.
KVKITGUI_EXPORT QVector<SpellingWord> spellingWords(QString const& text);

// The word of spellingWords(text) at `position` or ending there; invalid when there is none.
KVKITGUI_EXPORT SpellingWord spellingWordAt(QString const& text, int position);
