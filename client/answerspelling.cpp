#include "answerspelling.h"

#include "textsize.h"
#include "userpreferences.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <sonnet/highlighter.h>
#include <sonnet/speller.h>

namespace {

QString const addToDictionaryText = QStringLiteral("Добавить в словарь");
QString const noSuggestionsText = QStringLiteral("Нет вариантов");
int const maxSuggestions = 8;

} // namespace

QString const AnswerSpelling::language = QStringLiteral("ru_RU");

bool AnswerSpelling::isAvailable()
{
    static bool const available = [] {
        // The checker reports on the debug stream every dictionary it looks for and lacks; the
        // client logs nothing but its start-up line.
        QLoggingCategory::setFilterRules(QStringLiteral("kf.sonnet.*=false"));
        return Sonnet::Speller().availableLanguages().contains(language);
    }();
    return available;
}

AnswerSpelling::AnswerSpelling(QTextEdit* edit)
    : QObject(edit)
    , m_edit(edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(showMenu(QPoint)));
    if (!isAvailable())
        return;
    m_highlighter = new Sonnet::Highlighter(edit);
    // The learner writes Russian: no guessing of the language, and no switching the checking off
    // when a text has many mistakes.
    m_highlighter->setAutoDetectLanguageDisabled(true);
    m_highlighter->setAutomatic(false);
    m_highlighter->setCurrentLanguage(language);
    for (QString const& word : userPreferences().personalWords)
        m_highlighter->ignoreWord(word);
    m_highlighter->setActive(true);
    connect(&PersonalWordsNotifier::instance(), SIGNAL(wordAdded(QString)), this, SLOT(acceptWord(QString)));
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
    return isChecking() && m_highlighter->isWordMisspelled(word);
}

void AnswerSpelling::acceptWord(QString const& word)
{
    if (m_highlighter == nullptr)
        return;
    m_highlighter->ignoreWord(word);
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
    QTextCursor cursor = m_edit->cursorForPosition(pos);
    cursor.select(QTextCursor::WordUnderCursor);
    QString const word = cursor.selectedText();
    if (word.isEmpty() || !m_highlighter->isWordMisspelled(word))
        return;
    QAction* const first = menu->actions().value(0);
    QStringList const suggestions = m_highlighter->suggestionsForWord(word, cursor, maxSuggestions);
    for (QString const& suggestion : suggestions) {
        auto* replace = new QAction(suggestion, menu);
        connect(replace, &QAction::triggered, m_edit,
            [cursor, suggestion]() mutable { cursor.insertText(suggestion); });
        menu->insertAction(first, replace);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(noSuggestionsText, menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    auto* add = new QAction(addToDictionaryText, menu);
    connect(add, &QAction::triggered, this, [word] {
        userPreferences().addPersonalWord(word);
        emit PersonalWordsNotifier::instance().wordAdded(word);
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
}

PersonalWordsNotifier& PersonalWordsNotifier::instance()
{
    static PersonalWordsNotifier notifier;
    return notifier;
}
