#pragma once

#include "section.h"
#include "solution.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

// The work on the shared solutions folder, done by the jobs of the share thread and by nothing
// else. The shared solutions as that thread last read or wrote them are kept here, owned by it:
// a job builds on what the jobs before it did, whatever the GUI thread has heard of them yet.
namespace SharedPlace {

// The shared place of one user: the settings' solutions path and the user name, as the GUI
// thread read them when it queued the job.
struct Where {
    QString solutionsPath;
    QString userName;
};

// The user's solutions in the shared place are found in steps, so that the solution of one
// section can be read before the others.
// Drops what was kept, lists the user folder once and keeps the solutions lying in it; false,
// with nothing kept, when the solutions path is no folder or the user folder can be neither found
// nor made. `isFolder` tells whether the solutions path is a folder. `folders` gets the paths of
// the user folder's solution folders (links leading out of it left out), in name order, for
// loadFolder; `found` the sections of the solutions kept.
bool list(Where const& where, QStringList& folders, QList<QUuid>& found, bool& isFolder);

// Keeps the solutions found in and below `folder`, one of the folders that list gave, unless one
// of their section is kept already: the first one found stands. `found` gets their sections.
void loadFolder(Where const& where, QString const& folder, QList<QUuid>& found);

// Copies into a new temporary folder `staging` (outside every place) the documents of the kept
// shared solution of the section that merging it into `local` would take over or bring back, and
// gives that solution as if it lay there. `local` is null when that place has no solution yet.
// Invalid, with no staging folder, when none is kept. Nothing of either place is written.
Solution stageForLocal(QUuid const& sectionId, Solution const* local, QString& staging);

// The same for the document of one final answer of the kept shared solution; invalid, with no
// staging folder, when none is kept or its answer to the case is not final.
Solution stageDocument(QUuid const& sectionId, QUuid const& caseId, QString& staging);

enum class Merge {
    Always,
    // A shared copy with the same answers only gets back the documents of final answers it lost.
    UnlessEqual,
};

// Merges `local` into the kept shared solution of its section, or else into `shared`, made
// first (a new folder with an answerless solution file) when neither is valid. `shared` is the kept solution
// afterwards, invalid when none could be made. On failure the kept one stays as it was before the call.
bool push(Where const& where, Solution const& local, Merge merge, Solution& shared);

// A page's answer as the learner's store just wrote it: the case, whether it was entered, and
// the bytes of its document as they lie in the folder it was written to.
struct WrittenAnswer {
    QUuid caseId;
    QString fileName;
    bool entered = false;
    QByteArray document;
};

// Stores the `written` answers into the kept shared solution of `local`'s section (else
// `shared`, made first when neither is valid), read afresh from the shared folder when it can be: each
// case gets the final version when entered and otherwise the shared copy's own next interim
// version, never one over a final answer there (that case is left as it is and the store counts
// as failed); its document is written from the given bytes. The other answers of `local` are
// merged in as push does, so that one that did not get there before goes now. `shared` is the
// kept solution afterwards. False when any of it failed.
bool storeAnswers(
    Where const& where, Solution const& local, QList<WrittenAnswer> const& written, Solution& shared);

// Where the kept shared solution holds the final answer to `caseId` without its document and
// `local` holds it with one, copies it there.
void restoreDocument(Solution const& local, QUuid const& caseId);

// Whether `solution` holds, for every case of the section, a final answer whose document is
// there. Reads only the solution's own folder; any thread may ask.
bool holdsEveryEnteredAnswer(Solution const& solution, Section const& section);

// Drops what was kept, as at program start.
void forget();

} // namespace SharedPlace
