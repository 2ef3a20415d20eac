/*
 * Counts words in one pass, adding one at each step from outside a word to inside; joining
 * characters are judged by their two neighbours.
 */
#include "wordcount.h"

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

bool joinsWords(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2011) || c == QLatin1Char('\'')
        || c == QChar(0x2019);
}

bool joinsDigits(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Whether the character at `i`, not itself a word character, stands inside a word.
bool isInsideWord(QString const& text, int i)
{
    // A joiner at either end of the text lacks a neighbour, and at() must not be asked for one.
    if (i == 0 || i + 1 >= text.size())
        return false;
    QChar const before = text.at(i - 1);
    QChar const after = text.at(i + 1);
    QChar const c = text.at(i);
    if (joinsWords(c))
        return isWordCharacter(before) && isWordCharacter(after);
    return joinsDigits(c) && before.isDigit() && after.isDigit();
}

} // namespace

int countWords(QString const& text)
{
    int words = 0;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        if (isWordCharacter(text.at(i))) {
            if (!inWord)
                ++words;
            inWord = true;
        } else if (!(inWord && isInsideWord(text, i))) {
            // In "a--b" the first hyphen is followed by another, so the word ends there and b
            // makes a second.
            inWord = false;
        }
    }
    return words;
}
