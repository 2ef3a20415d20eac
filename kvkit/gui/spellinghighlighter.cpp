/*
 * Runs the checker over each text block that Qt hands to highlightBlock and underlines the words
 * it rejects while active.
 */
#include "spellinghighlighter.h"

#include "spellchecker.h"
#include "spellingwords.h"

SpellingHighlighter::SpellingHighlighter(QTextDocument* document, std::shared_ptr<SpellChecker> checker)
    : QSyntaxHighlighter(document)
    , m_checker(std::move(checker))
{
    m_misspeltFormat.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_misspeltFormat.setUnderlineColor(Qt::red);
}

void SpellingHighlighter::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rehighlight();
}

void SpellingHighlighter::highlightBlock(QString const& text)
{
    // Qt drops a block's earlier formats before this call, so returning early takes the underlines
    // off.
    if (!m_active)
        return;
    for (SpellingWord const& word : spellingWords(text))
        if (!m_checker->isCorrect(word.in(text)))
            setFormat(word.start, word.length, m_misspeltFormat);
}
