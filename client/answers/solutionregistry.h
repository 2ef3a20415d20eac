#pragma once

#include "section.h"
#include "sharedplace.h"
#include "solution.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>

// The logged-in user's solutions in the two places where they are kept: the local data folder
// and the shared solutions folder. Every other part of the client reaches them only through
// here. Layout of a place: place folder / user name / solution folder / solution file.
//
// The table here holds the local place. The shared place is read and written only on the share
// thread (sharedqueue.h), which alone keeps its solutions (sharedplace.h); the window's thread
// hears only whether a job worked.
namespace SolutionRegistry {

enum SolutionPlace : int {
    Local = 0,
};

void setCurrentUser(QString const& userName);
QString currentUser();

// Whether the shared place could be loaded at login; kept for the rest of the run.
bool isSharedAvailable();

// The settings' local data folder, read afresh at each call; null when there is none.
QString placeFolder(SolutionPlace place);

// The current user's folder under `base`, made when missing (userFolderIn of fileutils.h); null
// when there is no user.
QString userFolder(QString const& base);

// Makes a new, empty solution folder for `solution` in the user folder of `place` (named after
// the solution file, numbered when taken) and sets its dirPath.
WriteResult prepareSolutionFolder(SolutionPlace place, Solution& solution);

bool hasSolution(SolutionPlace place, QUuid const& sectionId);

// The registered entry, a default (invalid) one inserted when there is none. Ask hasSolution
// first. The reference is valid until the next call that registers a solution.
Solution& solutionAt(SolutionPlace place, QUuid const& sectionId);

// Saves `solution` (preparing its folder when it has none) and registers a copy on success;
// otherwise says why it failed.
WriteResult storeSolution(SolutionPlace place, Solution& solution);

// A copy of the registered solution for `section`; on first use a new solution folder with an
// answerless solution file is made and registered. Invalid on failure.
Solution solutionFor(SolutionPlace place, Section const& section);

// Registers the current user's solutions found in the user folder of `place`.
bool loadSolutions(SolutionPlace place);

// The shared place without blocking the window: its operations run on the share thread, and what
// they found or did reaches the table on the GUI thread.

// Loads the local place at once, then the shared one behind, and brings the two into agreement
// section by section: each gets what only the other has, and a partner with the same answers
// only gets back the documents of final answers that it has lost (whose file is gone; one that
// is there but does not read as a document comes back through restoreFinalDocument when its page
// opens). `progress` gets the sections done and their number; `finished` runs once, when the
// shared place is known to be available and agreed, or not available. Failures are silent.
void startLoading(std::function<void(int done, int total)> progress, std::function<void()> finished);
bool isLoadingShared();
// Whether the section's two places agree for this run: no agreement is under way, or it has done
// that section (or found that it has no solution in either place).
bool isAgreed(QUuid const& sectionId);
// While the login's agreement runs, puts the section before the others still waiting (after the
// one under way); `agreed` runs once it is agreed or the agreement ends, at once when it is
// agreed already. The learner waits for the section that was opened, not for all of them.
void agreeFirst(Section const& section, std::function<void()> agreed);
// Ends the wait for the shared place: it counts as unavailable for the rest of the run, and what
// its running jobs find later changes nothing here. `finished` of startLoading runs now.
void workWithoutShared();

// Where the final answer to `c` has lost its document in one place and kept it in the other,
// copies the document over, on the share thread; versions and solution files stay as they are.
// `localLost` says that the local document is gone; `restored` then runs once it has been tried,
// on the GUI thread unless `context` is gone. Silent.
void restoreFinalDocument(
    Section const& section, Case const& c, bool localLost, QObject* context, std::function<void()> restored);

// Stores the `written` answers in the shared solution of `local`'s section (made when there is
// none) and merges the other answers of `local` into it (SharedPlace::storeAnswers). `done` gets
// whether that worked, on the GUI thread unless `context` is gone by then; false at once when the
// shared place is unavailable. `started`, when given, is told on the GUI thread as the share
// thread begins the store (after the jobs queued before it), unless `context` is gone.
void queueSharedStore(Solution const& local, QList<SharedPlace::WrittenAnswer> const& written,
    QObject* context, std::function<void(bool stored)> done, std::function<void()> started = nullptr);

// The transfer of a finished section: true when the shared solution holds every entered answer
// of `section` with its document after merging `local` into it; with `unlessEqual` a shared copy
// with the same answers that already does is not written.
void queueTransfer(Solution const& local, Section const& section, bool unlessEqual, QObject* context,
    std::function<void(bool transferred)> done);

// The mentor's feedback beside the section's shared solution is read on the share thread by the
// login's agreement of the section, by every store and transfer of it, and by this call (made when
// the section is opened); what was read reaches FeedbackRegistry::take on the GUI thread. Nothing
// is read while the shared place is unavailable: the local copy shows.
void queueFeedbackRead(QUuid const& sectionId);

// Where the entered answers of the run are, for the learner's one line on the list of sections.
struct TransferStatus {
    enum class Shared {
        // No shared folder is set: answers are only ever kept here.
        None,
        // The login's agreement is under way.
        Agreeing,
        Reachable,
        // Not reachable at the login, or given up: answers stay on this computer until the next
        // login that reaches it.
        Unreachable,
    };
    Shared shared = Shared::None;
    // Entered answers the shared folder has not acknowledged (a store failed, or has not ended).
    int waiting = 0;
    // Whether the last store or agreement on the shared folder failed.
    bool lastFailed = false;
    // When the shared folder last acknowledged answers, or the login's agreement ended.
    QDateTime lastTransfer;
};
TransferStatus transferStatus();
// `changed` runs on the GUI thread whenever transferStatus() may have changed; one listener.
void setTransferStatusListener(std::function<void()> changed);

// For tests only: back to the state of program start (no user, no shared place, no solutions).
void resetForTests();

} // namespace SolutionRegistry
