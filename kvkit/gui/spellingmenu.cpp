/*
 * Finds the misspelt word at a point of an editor and fills a context menu with its corrections.
 * The cursor that misspeltWordAt returns, if not null, is the selection insertSpellingEntries
 * takes its word from and replaces later.
 */
#include "spellingmenu.h"

#include "spellchecker.h"
#include "spellingwords.h"

#include <QAction>
#include <QMenu>
#include <QTextBlock>
#include <QTextEdit>

namespace {
QString const noSuggestionsText = QStringLiteral("Нет вариантов");
// A longer list hides the menu's own entries on a small screen.
int const maxSuggestions = 8;
} // namespace

QString addToDictionaryText()
{
    return QStringLiteral("Добавить в словарь");
}

QTextCursor misspeltWordAt(QTextEdit const* edit, SpellChecker const& checker, QPoint const& pos)
{
    QTextCursor const under = edit->cursorForPosition(pos);
    QTextBlock const block = under.block();
    SpellingWord const word = spellingWordAt(block.text(), under.positionInBlock());
    if (!word.isValid() || checker.isCorrect(word.in(block.text())))
        return QTextCursor();
    QTextCursor cursor(block);
    // Word offsets count from the block's start, cursor positions from the document's: start 4 in
    // a block at 100 gives 104.
    cursor.setPosition(block.position() + word.start);
    cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
    return cursor;
}

void insertSpellingEntries(
    QMenu* menu, QTextCursor const& word, SpellChecker const& checker, QAction* addToDictionary)
{
    // Null for an empty menu; insertAction then appends, so the order of the entries holds.
    QAction* const first = menu->actions().value(0);
    QStringList const suggestions = checker.suggestions(word.selectedText(), maxSuggestions);
    for (QString const& suggestion : suggestions) {
        auto* replace = new QAction(suggestion, menu);
        // The lambda keeps its own copy of the cursor, mutable because insertText changes it.
        QObject::connect(replace, &QAction::triggered, menu,
            [target = QTextCursor(word), suggestion]() mutable { target.insertText(suggestion); });
        menu->insertAction(first, replace);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(noSuggestionsText, menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    menu->insertAction(first, addToDictionary);
    menu->insertSeparator(first);
}
