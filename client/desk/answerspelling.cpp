#include "answerspelling.h"

#include "spellchecker.h"
#include "spellinghighlighter.h"
#include "spellingmenu.h"
#include "spellingwords.h"
#include "textsize.h"
#include "userpreferences.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

QString dictionaryFullText()
{
    return QCoreApplication::translate("AnswerSpelling", "Словарь заполнен (%1 слов)");
}

} // namespace

bool AnswerSpelling::isAvailable()
{
    return SpellChecker::shared() != nullptr;
}

AnswerSpelling::AnswerSpelling(QTextEdit* edit)
    : QObject(edit)
    , m_edit(edit)
    , m_checker(SpellChecker::shared())
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QTextEdit::customContextMenuRequested, this, &AnswerSpelling::showMenu);
    if (m_checker == nullptr)
        return;
    m_checker->setPersonalWords(userPreferences().personalWords);
    m_highlighter = new SpellingHighlighter(edit->document(), m_checker);
    connect(&PersonalWordsNotifier::instance(), &PersonalWordsNotifier::wordAdded, this,
        &AnswerSpelling::acceptWord);
}

bool AnswerSpelling::isChecking() const
{
    return m_highlighter != nullptr && m_highlighter->isActive();
}

void AnswerSpelling::setChecking(bool checking)
{
    if (m_highlighter != nullptr)
        m_highlighter->setActive(checking);
}

bool AnswerSpelling::isMisspelled(QString const& word) const
{
    return isChecking() && !m_checker->isCorrect(word);
}

void AnswerSpelling::acceptWord(QString const& word)
{
    if (m_highlighter == nullptr)
        return;
    // The checker is shared: the first editor told adds the word for all.
    m_checker->addPersonalWord(word);
    m_highlighter->rehighlight();
}

void AnswerSpelling::showMenu(QPoint const& pos)
{
    // The standard menu wants the point in the document, past the scrolled-off part.
    QPoint const inDocument
        = pos + QPoint(m_edit->horizontalScrollBar()->value(), m_edit->verticalScrollBar()->value());
    QMenu* const menu = m_edit->createStandardContextMenu(inDocument);
    addSpellingEntries(menu, pos);
    menu->addSeparator();
    TextSize::addMenuTo(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_edit->viewport()->mapToGlobal(pos));
}

// Suggestions and "Добавить в словарь" above the standard entries, for a misspelt word under
// the pointer of an answer that can still be changed.
void AnswerSpelling::addSpellingEntries(QMenu* menu, QPoint const& pos)
{
    if (!isChecking() || m_edit->isReadOnly())
        return;
    QTextCursor const cursor = misspeltWordAt(m_edit, *m_checker, pos);
    if (cursor.isNull())
        return;
    QString const word = cursor.selectedText();
    auto* add = new QAction(addToDictionaryText(), menu);
    // A full dictionary says so rather than taking a word it would not keep.
    if (!userPreferences().hasRoomForWords()) {
        add->setText(dictionaryFullText().arg(UserPreferences::maxPersonalWords));
        add->setEnabled(false);
    }
    connect(add, &QAction::triggered, this, [word] {
        userPreferences().addPersonalWord(word);
        emit PersonalWordsNotifier::instance().wordAdded(word);
    });
    insertSpellingEntries(menu, cursor, *m_checker, add);
}

PersonalWordsNotifier& PersonalWordsNotifier::instance()
{
    static PersonalWordsNotifier notifier;
    return notifier;
}
