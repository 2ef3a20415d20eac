#include "solutionregistry.h"

#include "fileutils.h"
#include "settings.h"
#include "sharedplace.h"
#include "sharedqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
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

struct Loading {
    std::function<void(int, int)> progress;
    std::function<void()> finished;
    QList<QUuid> sections;
    int done = 0;
    int total = 0;
};
Loading loading;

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
    return SharedPlace::Where { settings().solutionsPath, userName };
}

bool isCurrent(int generation)
{
    return generation == sharedGeneration;
}

void endLoading()
{
    loadingShared = false;
    auto const finished = loading.finished;
    loading = Loading();
    if (finished)
        finished();
}

void reportStep()
{
    if (loading.progress)
        loading.progress(loading.done, loading.total);
}

void agreeNext();

void sectionAgreed()
{
    ++loading.done;
    reportStep();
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
    SharedQueue::post(nullptr, [source, where, generation]() -> SharedQueue::Finish {
        Solution shared;
        SharedPlace::push(where, source, SharedPlace::Merge::UnlessEqual, shared);
        return [generation]() {
            if (isCurrent(generation))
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

void agreeNext()
{
    if (loading.sections.isEmpty()) {
        endLoading();
        return;
    }
    pullSection(loading.sections.takeFirst());
}

void sharedLoaded(bool available, QList<QUuid> const& found)
{
    sharedAvailable = available;
    if (!available) {
        endLoading();
        return;
    }
    QList<QUuid> sections;
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        if (entry->isValid())
            sections.append(entry.key());
    for (QUuid const& id : found)
        if (!sections.contains(id))
            sections.append(id);
    loading.sections = sections;
    loading.total = sections.size();
    reportStep();
    agreeNext();
}

} // namespace

void startLoading(std::function<void(int, int)> progress, std::function<void()> finished)
{
    loadSolutions(Local);
    loading = Loading { std::move(progress), std::move(finished), {}, 0, 0 };
    if (settings().solutionsPath.isEmpty()) {
        sharedAvailable = false;
        endLoading();
        return;
    }
    loadingShared = true;
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    SharedQueue::post(nullptr, [where, generation]() -> SharedQueue::Finish {
        QList<QUuid> found;
        bool isFolder = false;
        bool const available = SharedPlace::load(where, found, isFolder);
        return [available, found, isFolder, generation]() {
            if (!isCurrent(generation))
                return;
            // Learned here, off the window's thread: the folder may lie on a server that hangs.
            settings().solutionsDirExists = isFolder;
            sharedLoaded(available, found);
        };
    });
}

bool isLoadingShared()
{
    return loadingShared;
}

void workWithoutShared()
{
    ++sharedGeneration;
    sharedAvailable = false;
    // Answers stay local and a finished section offers its archive, as with no shared folder.
    settings().solutionsDirExists = false;
    if (loadingShared)
        endLoading();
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
void queueOnSharedCopy(Solution const& local, QObject* context, std::function<void(bool)> done,
    std::function<bool(SharedPlace::Where const&, Solution&)> work, std::function<void()> started = nullptr)
{
    if (!sharedAvailable || !local.isValid()) {
        done(false);
        return;
    }
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    QPointer<QObject> const guard(context);
    SharedQueue::post(context, [where, generation, done, work, started, guard]() -> SharedQueue::Finish {
        if (started)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [started, guard]() {
                    if (guard)
                        started();
                },
                Qt::QueuedConnection);
        Solution shared;
        bool const result = work(where, shared);
        return [result, generation, done]() {
            if (isCurrent(generation))
                done(result);
        };
    });
}

} // namespace

void queueSharedStore(Solution const& local, QList<SharedPlace::WrittenAnswer> const& written,
    QObject* context, std::function<void(bool)> done, std::function<void()> started)
{
    queueOnSharedCopy(
        local, context, std::move(done),
        [local, written](SharedPlace::Where const& where, Solution& shared) {
            return SharedPlace::storeAnswers(where, local, written, shared);
        },
        std::move(started));
}

void queueTransfer(Solution const& local, Section const& section, bool unlessEqual, QObject* context,
    std::function<void(bool)> done)
{
    queueOnSharedCopy(local, context, std::move(done),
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

void resetForTests()
{
    SharedQueue::waitUntilIdle(30000);
    ++sharedGeneration;
    loadingShared = false;
    loading = Loading();
    userName = QString();
    sharedAvailable = false;
    table.clear();
    SharedQueue::post(nullptr, []() -> SharedQueue::Finish {
        SharedPlace::forget();
        return nullptr;
    });
}

} // namespace SolutionRegistry
