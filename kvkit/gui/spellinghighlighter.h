#pragma once

#include "kvkitgui_export.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <memory>

class SpellChecker;

// Underlines the misspelt words of a document in red with the spell-check underline while it
// is active (spellingwords.h tells which words are judged).
class KVKITGUI_EXPORT SpellingHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    SpellingHighlighter(QTextDocument* document, std::shared_ptr<SpellChecker> checker);

    bool isActive() const { return m_active; }
    // Marks the words anew, or takes the marks off.
    void setActive(bool active);

protected:
    void highlightBlock(QString const& text) override;

private:
    std::shared_ptr<SpellChecker> m_checker;
    QTextCharFormat m_misspeltFormat;
    bool m_active = true;
};
