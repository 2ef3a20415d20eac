#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QPoint;
class QTextEdit;

namespace Sonnet {
class Highlighter;
}

// Spell checking of Russian in the answer editor, as a desktop editor does it: misspelt words
// are underlined while typing, and the editor's context menu offers suggestions and "Добавить в
// словарь". Added words go to the logged-in user's preferences (userpreferences.h), never to the
// system's personal dictionary, which all users of the computer share. Without a Russian
// dictionary nothing is underlined and the menu has no spelling entries, without a message.
// The context menu also carries the text size entries (textsize.h).
class AnswerSpelling : public QObject {
    Q_OBJECT

public:
    static QString const language;

    // Whether a Russian dictionary is installed.
    static bool isAvailable();

    // Owned by `edit`.
    explicit AnswerSpelling(QTextEdit* edit);

    // Whether misspelt words are being marked; never without a dictionary.
    bool isChecking() const;
    // An entered answer can no longer be corrected: its words are no longer marked.
    void setChecking(bool checking);
    bool isMisspelled(QString const& word) const;

private slots:
    void showMenu(QPoint const& pos);
    void acceptWord(QString const& word);

private:
    void addSpellingEntries(QMenu* menu, QPoint const& pos);

    QTextEdit* m_edit;
    Sonnet::Highlighter* m_highlighter = nullptr;
};

// Tells every answer editor of the run that the user added a word.
class PersonalWordsNotifier : public QObject {
    Q_OBJECT

public:
    static PersonalWordsNotifier& instance();

signals:
    void wordAdded(QString word);
};
