#pragma once

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <memory>

class QMenu;
class QPoint;
class QTextEdit;
class SpellChecker;
class SpellingHighlighter;

// Spell checking of Russian in the answer editor, as a desktop editor does it: misspelt words
// are underlined while typing, and the editor's context menu offers suggestions and "Добавить в
// словарь". Added words go to the logged-in user's preferences (userpreferences.h), never to the
// system's personal dictionary, which all users of the computer share. Without a Russian
// dictionary nothing is underlined and the menu has no spelling entries, without a message.
// The context menu also carries the text size entries (textsize.h).
class AnswerSpelling : public QObject {
    Q_OBJECT

public:
    // Whether a Russian dictionary is installed (spellchecker.h says where it is looked for).
    static bool isAvailable();

    // Owned by `edit`. Takes the logged-in user's own words (userPreferences()) as spelt right.
    explicit AnswerSpelling(QTextEdit* edit);

    // Whether misspelt words are being marked; never without a dictionary.
    bool isChecking() const;
    // An entered answer can no longer be corrected: its words are no longer marked.
    void setChecking(bool checking);
    bool isMisspelled(QString const& word) const;

private:
    void showMenu(QPoint const& pos);
    void acceptWord(QString const& word);
    void addSpellingEntries(QMenu* menu, QPoint const& pos);

    QTextEdit* m_edit;
    std::shared_ptr<SpellChecker> m_checker;
    SpellingHighlighter* m_highlighter = nullptr;
};

// Tells every answer editor of the run that the user added a word.
class PersonalWordsNotifier : public QObject {
    Q_OBJECT

public:
    static PersonalWordsNotifier& instance();

signals:
    void wordAdded(QString word);
};
