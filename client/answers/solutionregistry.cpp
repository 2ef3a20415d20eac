#include "solutionregistry.h"

#include "feedbackregistry.h"
#include "fileutils.h"
#include "knownshare.h"
#include "settings.h"
#include "sharedplace.h"
#include "sharedqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <utility>

namespace SolutionRegistry {
namespace {

// The local place's solutions by section.
using Table = QHash<QUuid, Solution>;

QString userName;
bool sharedAvailable = false;
Table table;

// Raised when the shared place is given up: what jobs queued before report is dropped.
int sharedGeneration = 0;
bool loadingShared = false;

struct Waiter {
    QUuid sectionId;
    std::function<void()> agreed;
};

// The login's agreement: the shared user folder is listed, its solution folders are read one
// job each, then the sections are agreed one by one. A section the learner opens meanwhile
// jumps the queue: the folders named after its solution are read first, and it is agreed as
// soon as its shared solution is known (or known to be missing: every folder read).
struct Loading {
    std::function<void(int, int)> progress;
    std::function<void()> finished;
    bool listed = false;
    QStringList unreadFolders;
    // The sections of the shared solutions kept so far, in the order found.
    QList<QUuid> foundShared;
    // Once every folder is read: the sections still to agree, in order.
    bool allRead = false;
    QList<QUuid> sections;
    QSet<QUuid> agreed;
    QUuid agreeing;
    int done = 0;
    int total = 0;
    QUuid wanted;
    // Base names of the folders that may hold the wanted section's shared solution.
    QStringList wantedNames;
    QList<Waiter> waiters;
};
Loading loading;

// Entered answers the shared folder has not acknowledged: section, case, and the ticket of the
// last store queued for it. A store that succeeds acknowledges only what it was queued for: the
// learner may have entered the answer again meanwhile.
QHash<QUuid, QHash<QUuid, int>> unacknowledged;
int lastTicket = 0;
bool lastTransferFailed = false;
QDateTime lastTransfer;
std::function<void()> statusListener;

void statusChanged()
{
    if (statusListener)
        statusListener();
}

QList<QUuid> finalCases(Solution const& solution)
{
    QList<QUuid> cases;
    for (Answer const& answer : solution.answers)
        if (answer.isFinal())
            cases.append(answer.caseId);
    return cases;
}

int markWaiting(QUuid const& sectionId, QList<QUuid> const& caseIds)
{
    int const ticket = ++lastTicket;
    for (QUuid const& caseId : caseIds)
        unacknowledged[sectionId].insert(caseId, ticket);
    return ticket;
}

// What the shared folder said of the answers queued with `ticket` or before.
void noteTransfer(QUuid const& sectionId, QList<QUuid> const& caseIds, int ticket, bool acknowledged)
{
    lastTransferFailed = !acknowledged;
    if (acknowledged) {
        lastTransfer = QDateTime::currentDateTime();
        auto const found = unacknowledged.find(sectionId);
        if (found != unacknowledged.end()) {
            for (QUuid const& caseId : caseIds)
                if (found->value(caseId, ticket + 1) <= ticket)
                    found->remove(caseId);
            if (found->isEmpty())
                unacknowledged.erase(found);
        }
    }
    statusChanged();
}

// The registered solution, or null when there is none or only the empty entry that solutionAt
// inserts: that one must never pass for a solution of the user.
Solution const* registered(QUuid const& sectionId)
{
    auto const found = table.constFind(sectionId);
    if (found == table.constEnd() || !found->isValid())
        return nullptr;
    return &*found;
}

// Brings the local copy of `shared`'s section into agreement with it; `shared` lies in a staging
// folder that holds the documents a merge would take.
void agreeLocal(Solution const& shared)
{
    Solution partner;
    if (Solution const* existing = registered(shared.sectionId)) {
        if (existing->isSettledWith(shared)) {
            existing->restoreLostDocuments(shared);
            return;
        }
        partner = *existing;
    } else {
        partner = shared.cloneHeader(QString());
        if (!prepareSolutionFolder(Local, partner))
            return;
    }
    if (partner.merge(shared))
        table.insert(partner.sectionId, partner);
}

} // namespace

void setCurrentUser(QString const& name)
{
    userName = name;
}

QString currentUser()
{
    return userName;
}

bool isSharedAvailable()
{
    return sharedAvailable;
}

QString placeFolder(SolutionPlace place)
{
    if (place != Local)
        return QString();
    QString const path = settings().localDataPath();
    return path.isEmpty() ? QString() : path;
}

QString userFolder(QString const& base)
{
    return userFolderIn(base, userName);
}

namespace {

// The current user's folder in the place, made when missing; null when either is unusable.
QString placeUserFolder(SolutionPlace place)
{
    QString const base = placeFolder(place);
    return base.isNull() ? QString() : userFolder(base);
}

} // namespace

WriteResult prepareSolutionFolder(SolutionPlace place, Solution& solution)
{
    QString const base = placeFolder(place);
    QString const user = placeUserFolder(place);
    if (user.isNull())
        return WriteResult::failed(diagnoseWriteFailure(QDir(base).filePath(userName), 0), base);
    QString const folder = getNewDir(user, QFileInfo(solution.fileName).baseName());
    if (folder.isEmpty())
        return WriteResult::failed(diagnoseWriteFailure(QDir(user).filePath(solution.fileName), 0), user);
    solution.dirPath = folder;
    return WriteResult { WriteFailure::None, folder };
}

bool hasSolution(SolutionPlace place, QUuid const& sectionId)
{
    return place == Local && table.contains(sectionId);
}

Solution& solutionAt(SolutionPlace, QUuid const& sectionId)
{
    return table[sectionId];
}

WriteResult storeSolution(SolutionPlace place, Solution& solution)
{
    if (place != Local)
        return WriteResult::failed(WriteFailure::Other, QString());
    if (solution.dirPath.isEmpty()) {
        WriteResult const prepared = prepareSolutionFolder(place, solution);
        if (!prepared)
            return prepared;
    }
    WriteResult const saved = solution.save();
    if (saved)
        table.insert(solution.sectionId, solution);
    return saved;
}

Solution solutionFor(SolutionPlace place, Section const& section)
{
    if (place != Local)
        return Solution();
    if (Solution const* existing = registered(section.id))
        return *existing;
    Solution solution = Solution::createSolution(section);
    solution.userName = userName;
    return storeSolution(place, solution) ? solution : Solution();
}

bool loadSolutions(SolutionPlace place)
{
    QString const user = placeUserFolder(place);
    if (user.isNull())
        return false;
    // Letter case counts: a folder of "Иванов" must not be taken for one of "иванов".
    for (Solution const& solution : Solution::findAll(user))
        if (solution.isValid() && solution.userName == userName)
            table.insert(solution.sectionId, solution);
    return true;
}

namespace {

SharedPlace::Where sharedWhere()
{
    return SharedPlace::Where { settings().solutionsPath, userName, QString() };
}

bool isCurrent(int generation)
{
    return generation == sharedGeneration;
}

void endLoading()
{
    loadingShared = false;
    if (sharedAvailable && !lastTransferFailed)
        lastTransfer = QDateTime::currentDateTime();
    auto const finished = loading.finished;
    QList<Waiter> const waiters = loading.waiters;
    loading = Loading();
    for (Waiter const& waiter : waiters)
        waiter.agreed();
    if (finished)
        finished();
    statusChanged();
}

// Tells the waiters whose sections are agreed by now.
void notifyAgreed()
{
    QList<Waiter> ready;
    for (auto waiter = loading.waiters.begin(); waiter != loading.waiters.end();) {
        if (isAgreed(waiter->sectionId)) {
            ready.append(*waiter);
            waiter = loading.waiters.erase(waiter);
        } else {
            ++waiter;
        }
    }
    for (Waiter const& waiter : qAsConst(ready))
        waiter.agreed();
}

// Whether `folder` bears a name a solution folder of one of `bases` is made with (getNewDir).
bool isNamedAfter(QString const& folder, QStringList const& bases)
{
    QString const name = QFileInfo(folder).fileName();
    for (QString const& base : bases) {
        if (name.compare(base, Qt::CaseInsensitive) == 0)
            return true;
        QString const number = name.mid(base.size() + 1);
        bool isNumber = false;
        number.toInt(&isNumber);
        if (isNumber && name.startsWith(base + QLatin1Char('_'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void reportStep()
{
    if (loading.progress)
        loading.progress(loading.done, loading.total);
}

void agreeNext();

void sectionAgreed()
{
    loading.agreed.insert(loading.agreeing);
    loading.agreeing = QUuid();
    ++loading.done;
    if (loading.allRead)
        reportStep();
    notifyAgreed();
    agreeNext();
}

// Local to shared: the shared copy gets what only the local one has.
void pushSection(QUuid const& id)
{
    Solution const* const local = registered(id);
    if (local == nullptr) {
        sectionAgreed();
        return;
    }
    Solution const source = *local;
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    // Entered in an earlier run or here, they have reached the shared folder once this worked.
    QList<QUuid> const entered = finalCases(source);
    int const ticket = markWaiting(id, entered);
    SharedQueue::post(nullptr, [source, where, generation, id, entered, ticket]() -> SharedQueue::Finish {
        Solution shared;
        bool const pushed = SharedPlace::push(where, source, SharedPlace::Merge::UnlessEqual, shared);
        FeedbackRead feedback;
        bool const feedbackRead = SharedPlace::readFeedback(id, feedback);
        return [generation, id, entered, ticket, pushed, feedback, feedbackRead]() {
            if (!isCurrent(generation))
                return;
            noteTransfer(id, entered, ticket, pushed);
            // Before the section counts as agreed: a learner waiting to open it sees it at once.
            if (feedbackRead)
                FeedbackRegistry::take(id, feedback);
            sectionAgreed();
        };
    });
}

// Shared to local: the share thread copies what the local copy lacks into a staging folder, and
// the local copy is written here, on the GUI thread, from there.
void pullSection(QUuid const& id)
{
    Solution const* const local = registered(id);
    bool const hasLocal = local != nullptr;
    Solution const localCopy = hasLocal ? *local : Solution();
    int const generation = sharedGeneration;
    SharedQueue::post(nullptr, [hasLocal, localCopy, generation, id]() -> SharedQueue::Finish {
        QString staging;
        Solution const staged = SharedPlace::stageForLocal(id, hasLocal ? &localCopy : nullptr, staging);
        return [staged, staging, generation, id]() {
            if (isCurrent(generation) && staged.isValid() && !staging.isEmpty())
                agreeLocal(staged);
            if (!staging.isEmpty())
                QDir(staging).removeRecursively();
            if (isCurrent(generation))
                pushSection(id);
        };
    });
}

void agreeSection(QUuid const id)
{
    loading.agreeing = id;
    loading.sections.removeOne(id);
    pullSection(id);
}

void readFolder(QString const folder)
{
    loading.unreadFolders.removeOne(folder);
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    SharedQueue::post(nullptr, [where, folder, generation]() -> SharedQueue::Finish {
        QList<QUuid> found;
        SharedPlace::loadFolder(where, folder, found);
        return [found, generation]() {
            if (!isCurrent(generation))
                return;
            loading.foundShared.append(found);
            agreeNext();
        };
    });
}

// With every folder read, the sections of both places not agreed yet: the local ones first.
void listSections()
{
    loading.allRead = true;
    QList<QUuid> sections;
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        if (entry->isValid())
            sections.append(entry.key());
    for (QUuid const& id : qAsConst(loading.foundShared))
        if (!sections.contains(id))
            sections.append(id);
    for (QUuid const& id : qAsConst(loading.agreed))
        sections.removeOne(id);
    loading.sections = sections;
    loading.total = loading.done + sections.size();
    reportStep();
    // A section with no solution in either place has nothing to agree.
    notifyAgreed();
}

// The next step for the section the learner waits for; false when there is none.
bool stepForWanted()
{
    if (loading.wanted.isNull() || isAgreed(loading.wanted))
        return false;
    for (QString const& folder : qAsConst(loading.unreadFolders))
        if (isNamedAfter(folder, loading.wantedNames)) {
            readFolder(folder);
            return true;
        }
    if (loading.foundShared.contains(loading.wanted) || loading.unreadFolders.isEmpty()) {
        agreeSection(loading.wanted);
        return true;
    }
    readFolder(loading.unreadFolders.first());
    return true;
}

void agreeNext()
{
    if (stepForWanted())
        return;
    if (!loading.unreadFolders.isEmpty()) {
        readFolder(loading.unreadFolders.first());
        return;
    }
    if (!loading.allRead)
        listSections();
    if (!loading.sections.isEmpty()) {
        agreeSection(loading.sections.first());
        return;
    }
    endLoading();
}

void sharedListed(bool available, QStringList const& folders, QList<QUuid> const& found)
{
    sharedAvailable = available;
    if (!available) {
        endLoading();
        return;
    }
    loading.listed = true;
    loading.unreadFolders = folders;
    loading.foundShared = found;
    agreeNext();
}

} // namespace

void startLoading(std::function<void(int, int)> progress, std::function<void()> finished)
{
    loadSolutions(Local);
    loading = Loading();
    loading.progress = std::move(progress);
    loading.finished = std::move(finished);
    if (settings().solutionsPath.isEmpty()) {
        sharedAvailable = false;
        endLoading();
        return;
    }
    loadingShared = true;
    SharedPlace::Where where = sharedWhere();
    where.knownFileSystem = KnownShare::recordedFileSystem(settings().localDataPath(), where.solutionsPath);
    int const generation = sharedGeneration;
    SharedQueue::post(nullptr, [where, generation]() -> SharedQueue::Finish {
        QStringList folders;
        QList<QUuid> found;
        bool isFolder = false;
        bool const available = SharedPlace::list(where, folders, found, isFolder);
        QString const fileSystem = SharedPlace::fileSystemWithUserFolder();
        return [available, folders, found, isFolder, generation, where, fileSystem]() {
            if (!isCurrent(generation))
                return;
            // Learned here, off the window's thread: the folder may lie on a server that hangs.
            settings().solutionsDirExists = isFolder;
            if (!fileSystem.isEmpty() && fileSystem != where.knownFileSystem)
                KnownShare::record(settings().localDataPath(), where.solutionsPath, fileSystem);
            sharedListed(available, folders, found);
        };
    });
}

bool isLoadingShared()
{
    return loadingShared;
}

bool isAgreed(QUuid const& sectionId)
{
    return !loadingShared || loading.agreed.contains(sectionId)
        || (loading.allRead && loading.agreeing != sectionId && !loading.sections.contains(sectionId));
}

void agreeFirst(Section const& section, std::function<void()> agreed)
{
    if (isAgreed(section.id)) {
        agreed();
        return;
    }
    loading.waiters.append(Waiter { section.id, std::move(agreed) });
    // Taken up when the job under way is done: one job of the agreement at a time.
    loading.wanted = section.id;
    loading.wantedNames = QStringList { QFileInfo(Solution::createSolution(section).fileName).baseName() };
    if (Solution const* local = registered(section.id))
        loading.wantedNames.append(QFileInfo(local->fileName).baseName());
}

void workWithoutShared()
{
    ++sharedGeneration;
    sharedAvailable = false;
    // Answers stay local and a finished section offers its archive, as with no shared folder.
    settings().solutionsDirExists = false;
    if (loadingShared)
        endLoading();
    statusChanged();
}

void restoreFinalDocument(
    Section const& section, Case const& c, bool localLost, QObject* context, std::function<void()> restored)
{
    Solution const* const local = registered(section.id);
    if (!sharedAvailable || local == nullptr) {
        if (restored && localLost)
            restored();
        return;
    }
    Solution const source = *local;
    QUuid const caseId = c.id;
    int const generation = sharedGeneration;
    // The shared folder is read only when one of the documents is gone, which the login's
    // agreement of the places has already made rare.
    SharedQueue::post(context, [source, caseId, localLost, generation, restored]() -> SharedQueue::Finish {
        SharedPlace::restoreDocument(source, caseId);
        QString staging;
        Solution const staged
            = localLost ? SharedPlace::stageDocument(source.sectionId, caseId, staging) : Solution();
        return [source, staged, staging, caseId, localLost, generation, restored]() {
            // The local copy is written here, on the GUI thread, from the staging folder.
            if (isCurrent(generation) && staged.isValid())
                source.restoreDocument(staged, caseId);
            if (!staging.isEmpty())
                QDir(staging).removeRecursively();
            if (restored && localLost)
                restored();
        };
    });
}

namespace {

// Runs `work` on the share thread over the shared copy of `local`'s section, which that thread
// keeps; `done` is told its result here.
void queueOnSharedCopy(Solution const& local, QObject* context, std::function<void(bool)> noted,
    std::function<void(bool)> done, std::function<bool(SharedPlace::Where const&, Solution&)> work,
    std::function<void()> started = nullptr)
{
    if (!sharedAvailable || !local.isValid()) {
        noted(false);
        if (done)
            done(false);
        return;
    }
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    QUuid const sectionId = local.sectionId;
    // Noted here whatever becomes of `context`: the status line outlives a closed section.
    QPointer<QObject> const guard(context);
    bool const guarded = context != nullptr;
    SharedQueue::post(nullptr,
        [where, generation, sectionId, noted, done, work, started, guard, guarded]() -> SharedQueue::Finish {
            if (started)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [started, guard, guarded]() {
                        if (!guarded || guard)
                            started();
                    },
                    Qt::QueuedConnection);
            Solution shared;
            bool const result = work(where, shared);
            // The shared solution was just read: the feedback beside it costs one more read.
            FeedbackRead feedback;
            bool const feedbackRead = SharedPlace::readFeedback(sectionId, feedback);
            return [result, generation, noted, done, guard, guarded, sectionId, feedback, feedbackRead]() {
                if (!isCurrent(generation))
                    return;
                if (feedbackRead)
                    FeedbackRegistry::take(sectionId, feedback);
                noted(result);
                if (done && (!guarded || guard))
                    done(result);
            };
        });
}

} // namespace

void queueSharedStore(Solution const& local, QList<SharedPlace::WrittenAnswer> const& written,
    QObject* context, std::function<void(bool)> done, std::function<void()> started)
{
    QList<QUuid> entered;
    for (SharedPlace::WrittenAnswer const& answer : written)
        if (answer.entered)
            entered.append(answer.caseId);
    QUuid const sectionId = local.sectionId;
    int const ticket = markWaiting(sectionId, entered);
    auto const noted
        = [sectionId, entered, ticket](bool stored) { noteTransfer(sectionId, entered, ticket, stored); };
    queueOnSharedCopy(
        local, context, noted, std::move(done),
        [local, written](SharedPlace::Where const& where, Solution& shared) {
            return SharedPlace::storeAnswers(where, local, written, shared);
        },
        std::move(started));
}

void queueTransfer(Solution const& local, Section const& section, bool unlessEqual, QObject* context,
    std::function<void(bool)> done)
{
    QUuid const sectionId = local.sectionId;
    QList<QUuid> const entered = finalCases(local);
    int const ticket = lastTicket;
    auto const noted = [sectionId, entered, ticket](bool transferred) {
        // A failed transfer is told by its own page; only what it sent counts here.
        if (transferred)
            noteTransfer(sectionId, entered, ticket, true);
    };
    queueOnSharedCopy(local, context, noted, std::move(done),
        [local, section, unlessEqual](SharedPlace::Where const& where, Solution& shared) {
            bool const pushed = SharedPlace::push(where, local,
                unlessEqual ? SharedPlace::Merge::UnlessEqual : SharedPlace::Merge::Always, shared);
            if (pushed && SharedPlace::holdsEveryEnteredAnswer(shared, section))
                return true;
            // Equal answers are not enough: one may be final here and its text broken there.
            return pushed && unlessEqual
                && SharedPlace::push(where, local, SharedPlace::Merge::Always, shared)
                && SharedPlace::holdsEveryEnteredAnswer(shared, section);
        });
}

void queueFeedbackRead(QUuid const& sectionId)
{
    if (!sharedAvailable)
        return;
    int const generation = sharedGeneration;
    SharedQueue::post(nullptr, [sectionId, generation]() -> SharedQueue::Finish {
        FeedbackRead feedback;
        if (!SharedPlace::readFeedback(sectionId, feedback))
            return nullptr;
        return [sectionId, generation, feedback]() {
            if (isCurrent(generation))
                FeedbackRegistry::take(sectionId, feedback);
        };
    });
}

TransferStatus transferStatus()
{
    TransferStatus status;
    if (settings().solutionsPath.isEmpty())
        status.shared = TransferStatus::Shared::None;
    else if (loadingShared)
        status.shared = TransferStatus::Shared::Agreeing;
    else
        status.shared
            = sharedAvailable ? TransferStatus::Shared::Reachable : TransferStatus::Shared::Unreachable;
    for (auto const& cases : qAsConst(unacknowledged))
        status.waiting += cases.size();
    status.lastFailed = lastTransferFailed;
    status.lastTransfer = lastTransfer;
    return status;
}

void setTransferStatusListener(std::function<void()> changed)
{
    statusListener = std::move(changed);
}

void resetForTests()
{
    SharedQueue::waitUntilIdle(30000);
    ++sharedGeneration;
    loadingShared = false;
    loading = Loading();
    userName = QString();
    sharedAvailable = false;
    table.clear();
    unacknowledged.clear();
    lastTicket = 0;
    lastTransferFailed = false;
    lastTransfer = QDateTime();
    statusListener = nullptr;
    FeedbackRegistry::resetForTests();
    SharedQueue::post(nullptr, []() -> SharedQueue::Finish {
        SharedPlace::forget();
        return nullptr;
    });
}

} // namespace SolutionRegistry
