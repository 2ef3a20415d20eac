#pragma once

#include "kvkitgui_export.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;
class QTextCodec;

// Tells Russian words spelt right from misspelt ones, with the Hunspell dictionary ru_RU
// (ru_RU.aff and ru_RU.dic), and suggests corrections. The user's own words are added for the
// run only; each program keeps them where it keeps its user's things (the client in the
// learner's preferences, the editor in its settings), never in a file of the dictionary. The
// client's answers and the editor's documents both check through it. Loading the dictionary takes a while and
// it is large, so there is one checker per process, loaded on first use and shared by every answer editor.
class KVKITGUI_EXPORT SpellChecker {
public:
    static QString const dictionaryName;

    // The folders the dictionary is looked for in, in order: "dictionaries" beside the program
    // (where the Windows build ships it), then, except on Windows, the system's Hunspell folder.
    static QStringList dictionaryFolders();
    // The first of `folders` that holds both files of the dictionary; empty when none does.
    static QString findDictionary(QStringList const& folders);

    // The process's checker; null when no folder holds a usable dictionary.
    static std::shared_ptr<SpellChecker> shared();
    // Makes shared() look in `folder` alone, loading it anew, so that a test can give its own
    // dictionary or none; empty goes back to the standard folders' checker, loaded once.
    // Checkers handed out stay as they are.
    static void setDictionaryFolderForTests(QString const& folder);

    // Null when the files cannot be read or their encoding is unknown.
    static std::unique_ptr<SpellChecker> load(QString const& folder);
    ~SpellChecker();

    bool isCorrect(QString const& word) const;
    // At most `max` corrections, the likeliest first.
    QStringList suggestions(QString const& word, int max) const;

    // Takes the learner's words as spelt right from now on.
    void addPersonalWord(QString const& word);
    // The words of another learner are forgotten: only `words` are the learner's own.
    void setPersonalWords(QStringList const& words);

private:
    SpellChecker(std::unique_ptr<Hunspell> hunspell, QTextCodec* codec);

    bool isInDictionary(QString const& word) const;
    bool encode(QString const& word, std::string& bytes) const;
    void forgetPersonalWord(QString const& word);

    std::unique_ptr<Hunspell> m_hunspell;
    // The dictionary's own encoding, which its words are looked up in.
    QTextCodec* m_codec;
    QSet<QString> m_personalWords;
    // The personal words that the dictionary did not know, and so were added to it.
    QSet<QString> m_addedToDictionary;
    // A section's answers repeat their words, and every keystroke checks its paragraph again.
    mutable QHash<QString, bool> m_verdicts;
};
