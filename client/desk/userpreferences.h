#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the client remembers of how one learner arranged the interface: the file
// "Interface.json" in the learner's local folder, beside their answers. Not in the settings
// file, which is the organiser's and the same for everyone who uses the computer.
class UserPreferences {
public:
    static QString const fileName;
    static constexpr int defaultTextSize = 100;
    static constexpr int minTextSize = 50;
    static constexpr int maxTextSize = 300;
    // Far more words than anyone adds by hand; a file with more is read to this many and no
    // more, so that a login never spends minutes on it.
    static constexpr int maxPersonalWords = 100000;

    // The heights of the question and of the answer editor on the question page, as the learner
    // last left the divider between them; empty until they first move it.
    QList<int> questionSplitter;
    // The size of the section pages' texts, a percentage of each text's own size.
    int textSize = defaultTextSize;
    // The words the learner added to the spelling dictionary, one word each, at most
    // maxPersonalWords: the first ones of the file.
    QStringList personalWords;

    // Reads the file in `userFolder`. A missing or unreadable file, one reached through a link
    // out of the folder, and any value out of shape give the default for what they hold.
    void read(QString const& userFolder);
    // Stores every member in the file of the folder last read, never through a link out of it.
    // False when there is no folder or the file could not be written whole.
    bool write() const;

    // Adds a word that is none yet (no spaces, at most 100 characters) and writes the file. A new
    // word is refused, nothing written, once there are maxPersonalWords.
    bool addPersonalWord(QString const& word);
    // Whether another word may still be added.
    bool hasRoomForWords() const;

private:
    QString folder;
};

// The logged-in learner's preferences, for the rest of the run.
UserPreferences& userPreferences();

// Reads the preferences of the solution registry's current user from their local folder;
// the defaults, never written, when that folder cannot be had. Run once at login.
void loadUserPreferences();
