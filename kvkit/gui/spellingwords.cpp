/*
 * Cuts a text into the words worth checking against a Russian dictionary. Unicode word boundaries
 * give the raw pieces, pieces around a hyphen are joined, and only then are words with digits or
 * without Cyrillic dropped; spellingWordAt searches the same list.
 */
#include "spellingwords.h"

#include <QTextBoundaryFinder>

namespace {

// The runs of letters, digits and the like between Unicode word boundaries; apostrophes and
// stress marks inside a word stay in it.
QVector<SpellingWord> unicodeWords(QString const& text)
{
    QVector<SpellingWord> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    // toNextBoundary gives -1 past the last boundary, which ends the loop.
    for (int end = finder.toNextBoundary(); end > start; end = finder.toNextBoundary()) {
        // Spaces and punctuation are pieces too; the first character tells them from words.
        QChar const first = text.at(start);
        if (first.isLetterOrNumber() || first == QLatin1Char('_'))
            words.append({ start, end - start });
        start = end;
    }
    return words;
}

bool isHyphen(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2011);
}

// Two words with a single hyphen between them and no space are one.
QVector<SpellingWord> joinedAtHyphens(QString const& text, QVector<SpellingWord> const& words)
{
    QVector<SpellingWord> joined;
    for (SpellingWord const& word : words) {
        if (!joined.isEmpty()) {
            SpellingWord& last = joined.last();
            int const gap = last.start + last.length;
            // In "кто-то" the first word ends at 3 and the next starts at 4, so the length grows
            // from 3 to 6; a third part joins the same entry.
            if (word.start == gap + 1 && isHyphen(text.at(gap))) {
                last.length = word.start + word.length - last.start;
                continue;
            }
        }
        joined.append(word);
    }
    return joined;
}

// Runs after the joining, so the digit in "7-го" rejects the whole word.
bool isForRussianDictionary(QString const& text, SpellingWord const& word)
{
    bool cyrillic = false;
    for (int i = word.start; i < word.start + word.length; ++i) {
        QChar const c = text.at(i);
        if (c.isNumber())
            return false;
        cyrillic = cyrillic || c.script() == QChar::Script_Cyrillic;
    }
    return cyrillic;
}

} // namespace

QVector<SpellingWord> spellingWords(QString const& text)
{
    QVector<SpellingWord> words;
    for (SpellingWord const& word : joinedAtHyphens(text, unicodeWords(text)))
        if (isForRussianDictionary(text, word))
            words.append(word);
    return words;
}

SpellingWord spellingWordAt(QString const& text, int position)
{
    for (SpellingWord const& word : spellingWords(text))
        if (word.start <= position && position <= word.start + word.length)
            return word;
    return SpellingWord();
}
