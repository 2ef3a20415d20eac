#pragma once

#include "feedback.h"
#include "section.h"
#include "solution.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

// The work on the shared solutions folder, done by the jobs of the share thread and by nothing
// else. The shared solutions as that thread last read or wrote them are kept here, owned by it:
// a job builds on what the jobs before it did, whatever the GUI thread has heard of them yet.
namespace SharedPlace {

// The shared place of one user: the settings' solutions path and the user name, as the GUI
// thread read them when it queued the job.
struct Where {
    QString solutionsPath;
    QString userName;
    // The file system that held the solutions folder at the last login that found the user's
    // folder in it (KnownShare); empty when none is known.
    QString knownFileSystem;
};

// The user's solutions in the shared place are found in steps, so that the solution of one
// section can be read before the others.
// Drops what was kept, notes which file system holds the solutions folder, lists the user folder
// once and keeps the solutions lying in it; false, with nothing kept, when the solutions path is
// no folder or the user's entry in it is no folder, and when it is an empty folder on another file
// system than `where.knownFileSystem` (a share's bare mount point). Nothing is made: a user without a folder
// there yet has no shared solutions. `isFolder` tells whether the solutions path is a folder. `folders` gets
// the paths of the user folder's solution folders (links leading out of it left out), in name order, for
// loadFolder; `found` the sections of the solutions kept.
bool list(Where const& where, QStringList& folders, QList<QUuid>& found, bool& isFolder);
// The file system of the solutions folder, when the last list found the user's folder in it;
// empty otherwise. For KnownShare.
QString fileSystemWithUserFolder();

// Keeps the solutions found in and below `folder`, one of the folders that list gave, unless one
// of their section is kept already: the first one found stands (of two folders of one section,
// made by two computers at once, the first in name order). `found` gets their sections.
void loadFolder(Where const& where, QString const& folder, QList<QUuid>& found);

// Copies into a new temporary folder `staging` (outside every place) the documents of the kept
// shared solution of the section that merging it into `local` would take over or bring back, and
// gives that solution as if it lay there. `local` is null when that place has no solution yet.
// Invalid, with no staging folder, when none is kept. Nothing of either place is written.
// Each shared document is looked at once, through the folder held open; what was found serves
// the checks of the section's next push (a lost document, a torn copy) unless the shared copy
// is written meanwhile.
Solution stageForLocal(QUuid const& sectionId, Solution const* local, QString& staging);

// The same for the document of one final answer of the kept shared solution; invalid, with no
// staging folder, when none is kept or its answer to the case is not final.
Solution stageDocument(QUuid const& sectionId, QUuid const& caseId, QString& staging);

enum class Merge {
    Always,
    // A shared copy with the same answers only gets back the documents of final answers it lost,
    // unless staging found answers of one version with documents of different sizes.
    UnlessEqual,
};

// Merges `local` into the kept shared solution of its section, or else into `shared`, made
// first (a new folder with an answerless solution file) when neither is valid. `shared` is the kept solution
// afterwards, invalid when none could be made. On failure the kept one stays as it was before the call.
//
// Every write of a shared solution file (here and in storeAnswers) holds the lock file beside it
// ("<file>.lock", made only where none stands), reads the file afresh, merges into what it read,
// saves, and reads it back; another computer of the same user that stored meanwhile is never
// written over. The user's folder and a section's first folder are made only while the solutions
// folder lies on the file system it lay on at load. A section's folder left empty by an
// interrupted first store is taken, and of two made at once the first in name order is used.
// A shared document of a final answer that differs from the whole local one is written again
// from it.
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

// Reads the mentor's feedback file beside the kept shared solution of the section (readFeedbackFor:
// bounded, not waited on, only for its user and section); nothing is written. False, with `read`
// untouched, when no shared solution of the section is kept, or when the feedback file seems
// missing but the solution file cannot be seen either (a share that fails or went away).
bool readFeedback(QUuid const& sectionId, FeedbackRead& read);

// Drops what was kept, as at program start.
void forget();

// The points of a write of a shared solution file, for tests that let another writer in there.
enum class WriteStep {
    // Before the lock is taken.
    Starting,
    Locked,
    // The solution file has been read afresh.
    Read,
    // Documents and the solution file are written, not yet read back.
    Saved,
    // Read back; the lock is still held.
    Verified,
};
void setWriteStepHookForTests(std::function<void(WriteStep)> hook);
// How long a write waits for another's lock, and how long a lock must be seen unchanged before
// it counts as left by a program that ended without removing it.
void setLockTimesForTests(int waitMs, int staleMs);

} // namespace SharedPlace
