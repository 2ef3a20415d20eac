#pragma once

#include "answer.h"
#include "solution.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An entered answer that the collection holds and an entered answer to the same case in a
// hand-in, with different texts. Both are kept: the newer text as the answer's document, the other
// beside it (othertext.h).
struct EnteredConflict {
    Answer held;
    Answer incoming;
    bool incomingIsNewer = false;
    // The text that is not to stay in place: the held one when the incoming is newer.
    QByteArray otherText;
    // The name, in the held solution's folder, of the file that keeps the text not in place; empty
    // until findKeptBeside.
    QString keptBeside;
};

// The entered answers of `incoming` whose texts differ from the held solution's entered answers to
// the same cases and are not kept beside them yet (a hand-in collected before brings nothing new).
// `incomingIsNewer` tells each which text is newer.
QList<EnteredConflict> findEnteredConflicts(
    Solution const& held, Solution const& incoming, bool incomingIsNewer);

// For each conflict whose incoming text is newer: the held text is kept beside, then the incoming
// document takes its place, so that the merge that follows finds one text and leaves it. False
// when a file could not be written; what was kept beside stays.
bool putNewerInPlace(Solution const& held, Solution const& incoming, QList<EnteredConflict> const& conflicts);

// Fills in `keptBeside` of each conflict after the merge, from the files beside the documents.
void findKeptBeside(Solution const& held, QList<EnteredConflict>& conflicts);
