/*
 * Keeps one table of solutions for the local and the shared folder, keyed by place and section,
 * and brings the two places into line. Jobs never touch the table: they get copies, work on the
 * share thread, and their closures write the results back on the GUI thread. Loading reads the
 * local place at once, then the shared one, then walks the sections one by one, each pulled to the
 * local side before it is pushed to the shared one. A generation number lets a closure see that
 * the shared place was given up meanwhile.
 */
#include "solutionregistry.h"

#include "fileutils.h"
#include "settings.h"
#include "sharedplace.h"
#include "sharequeue.h"
#include "validators.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <functional>
#include <utility>

namespace SolutionRegistry {
namespace {

struct Key {
    int place;
    QUuid sectionId;

    bool operator==(Key const& other) const { return place == other.place && sectionId == other.sectionId; }
};

// Only the section is hashed, so both places' entries of a section collide and the comparison of
// `place` tells them apart.
uint qHash(Key const& key, uint seed = 0)
{
    return ::qHash(key.sectionId, seed);
}

using Table = QHash<Key, Solution>;

QString userName;
bool serverAvailable = false;
Table table;

// Raised when the shared place is given up: what jobs queued before report is dropped.
int sharedGeneration = 0;
bool loadingShared = false;

// State of the one loading under way; `sections` holds those still to be agreed, so it shrinks
// while `total` stays.
struct Loading {
    std::function<void(int, int)> progress;
    std::function<void()> finished;
    QList<QUuid> sections;
    int done = 0;
    int total = 0;
};
Loading loading;

bool placeClosed(SolutionPlace place)
{
    return place == Server && !serverAvailable;
}

// The registered solution, or null when there is none or only the empty entry that solutionAt
// inserts: that one must never pass for a solution of the user.
Solution const* registered(SolutionPlace place, QUuid const& sectionId)
{
    auto const found = table.constFind(Key { place, sectionId });
    if (found == table.constEnd() || !found->isValid())
        return nullptr;
    // Points into the table: an insert can move or replace the entry, so copy it before
    // registering anything or queueing a job.
    return &*found;
}

// Brings `entry` into the place `to`. With an equal partner only lost documents come back; a
// different one is merged in a copy, which replaces the registered one only when the merge
// succeeded.
void syncEntry(Key const& key, Solution const& entry, SolutionPlace to)
{
    Solution partner;
    if (Solution const* existing = registered(to, key.sectionId)) {
        if (existing->isEqual(entry)) {
            existing->restoreLostDocuments(entry);
            return;
        }
        partner = *existing;
    } else {
        partner = entry.cloneHeader(QString());
        if (!prepareSolutionFolder(to, partner))
            return;
    }
    if (partner.merge(entry))
        table.insert(Key { to, key.sectionId }, partner);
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

bool isServerAvailable()
{
    return serverAvailable;
}

QString placeFolder(SolutionPlace place)
{
    if (place == Local) {
        QString const path = settings().localDataPath();
        // An empty path becomes a null one, since placeUserFolder tests with isNull.
        return path.isEmpty() ? QString() : path;
    }
    if (place == Server) {
        QString const path = settings().solutionsPath;
        return QFileInfo(path).isDir() ? path : QString();
    }
    return QString();
}

QString userFolder(QString const& base)
{
    return userFolderOf(base, userName);
}

QString userFolderOf(QString const& base, QString const& name)
{
    // The user name comes from a data file or the keyboard: it must name exactly one folder
    // inside the place folder, or nothing at all is made.
    if (base.isEmpty() || !isPlainFolderName(name))
        return QString();
    QDir const dir(base);
    QString const path = pathInside(dir, name);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).isDir() || dir.mkdir(name) ? path : QString();
}

namespace {

// The current user's folder in the place, made when missing; null when either is unusable.
QString placeUserFolder(SolutionPlace place)
{
    QString const base = placeFolder(place);
    return base.isNull() ? QString() : userFolder(base);
}

} // namespace

bool prepareSolutionFolder(SolutionPlace place, Solution& solution)
{
    QString const user = placeUserFolder(place);
    if (user.isNull())
        return false;
    QString const folder = getNewDir(user, QFileInfo(solution.fileName).baseName());
    if (folder.isEmpty())
        return false;
    solution.dirPath = folder;
    return true;
}

bool hasSolution(SolutionPlace place, QUuid const& sectionId)
{
    return !placeClosed(place) && table.contains(Key { place, sectionId });
}

Solution& solutionAt(SolutionPlace place, QUuid const& sectionId)
{
    return table[Key { place, sectionId }];
}

// Works in a fixed order: folder, file, table. A failure at either of the first two leaves the
// table as it was, though `solution` keeps a dirPath that was already set.
bool storeSolution(SolutionPlace place, Solution& solution)
{
    if (placeClosed(place))
        return false;
    if (solution.dirPath.isEmpty() && !prepareSolutionFolder(place, solution))
        return false;
    if (!solution.save())
        return false;
    table.insert(Key { place, solution.sectionId }, solution);
    return true;
}

Solution solutionFor(SolutionPlace place, Section const& section)
{
    if (placeClosed(place))
        return Solution();
    if (Solution const* existing = registered(place, section.id))
        return *existing;
    Solution solution = Solution::createSolution(section);
    // Set before the save, because loadSolutions later accepts only solutions whose user name
    // matches the current one.
    solution.userName = userName;
    return storeSolution(place, solution) ? solution : Solution();
}

bool mergeSolution(Solution const& source, SolutionPlace place, Solution& target)
{
    if (placeClosed(place))
        return false;
    // A target without a folder is first stored as it is, so the merge has a folder to work in;
    // when the merge then fails, that stored entry stays registered.
    if (target.dirPath.isEmpty() && !storeSolution(place, target))
        return false;
    if (!target.merge(source))
        return false;
    table.insert(Key { place, target.sectionId }, target);
    return true;
}

void syncSolutions(SolutionPlace from, SolutionPlace to)
{
    // Walks a copy, because syncEntry inserts into `table` during the loop; QHash shares its data,
    // so nothing is copied until the first insert.
    Table const snapshot = table;
    for (auto entry = snapshot.constBegin(); entry != snapshot.constEnd(); ++entry)
        if (entry.key().place == from && entry->isValid())
            syncEntry(entry.key(), entry.value(), to);
}

void restoreFinalDocument(Section const& section, Case const& c)
{
    if (placeClosed(Server))
        return;
    Solution const* const local = registered(Local, section.id);
    Solution const* const server = registered(Server, section.id);
    if (local == nullptr || server == nullptr)
        return;
    // Reads the shared folder only when the local document is gone, which the login's agreement
    // of the places has already made rare.
    local->restoreDocument(*server, c.id);
    // The other direction goes through the queue, with copies, since the table may change before
    // the job runs.
    Solution const source = *local;
    Solution const target = *server;
    QUuid const caseId = c.id;
    ShareQueue::post(nullptr, [source, target, caseId]() -> ShareQueue::Finish {
        SharedPlace::restoreDocument(source, target, caseId);
        return nullptr;
    });
}

bool loadSolutions(SolutionPlace place)
{
    QString const user = placeUserFolder(place);
    if (user.isNull())
        return false;
    // Letter case counts: a folder of "Иванов" must not be taken for one of "иванов".
    for (Solution const& solution : Solution::findAll(user))
        if (solution.isValid() && solution.userName == userName)
            table.insert(Key { place, solution.sectionId }, solution);
    return true;
}

void loadAllSolutions()
{
    bool done = false;
    startLoading(nullptr, [&done]() { done = true; });
    // One wait of 100 ms may end with jobs still running, so the loop goes on until `finished` has
    // run; only then may `done`, captured by reference, go out of scope.
    while (!done)
        ShareQueue::waitUntilIdle(100);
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
    // Copied out and cleared before the call, so that `finished` can start a new loading without
    // having it wiped, and is not called twice.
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

// Also reached when a push failed or there was nothing to push, so one bad section does not stop
// the rest.
void sectionAgreed()
{
    ++loading.done;
    reportStep();
    agreeNext();
}

// Local to shared: the shared copy gets what only the local one has.
void pushSection(QUuid const& id)
{
    Solution const* const local = registered(Local, id);
    if (local == nullptr) {
        sectionAgreed();
        return;
    }
    Solution const source = *local;
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    Solution const* const known = registered(Server, id);
    // What the registry knows of the shared copy; a default Solution stands for none. The job
    // hands it to push and registers what push leaves in it.
    Solution const hint = known != nullptr ? *known : Solution();
    ShareQueue::post(nullptr, [source, hint, where, generation]() -> ShareQueue::Finish {
        Solution server = hint;
        bool const pushed = SharedPlace::push(where, source, SharedPlace::Merge::UnlessEqual, server);
        return [pushed, server, generation]() {
            if (!isCurrent(generation))
                return;
            if (pushed)
                table.insert(Key { Server, server.sectionId }, server);
            sectionAgreed();
        };
    });
}

// Shared to local: the share thread copies what the local copy lacks into a staging folder, and
// the local copy is written here, on the GUI thread, from there.
void pullSection(QUuid const& id)
{
    Solution const* const server = registered(Server, id);
    if (server == nullptr) {
        pushSection(id);
        return;
    }
    Solution const source = *server;
    Solution const* const local = registered(Local, id);
    bool const hasLocal = local != nullptr;
    Solution const localCopy = hasLocal ? *local : Solution();
    int const generation = sharedGeneration;
    ShareQueue::post(nullptr, [source, hasLocal, localCopy, generation, id]() -> ShareQueue::Finish {
        QString staging;
        Solution const staged = SharedPlace::stageForLocal(source, hasLocal ? &localCopy : nullptr, staging);
        return [staged, staging, generation, id]() {
            // After a give-up the staged copy is ignored, yet its folder is still removed.
            if (isCurrent(generation) && !staging.isEmpty())
                syncEntry(Key { Server, id }, staged, Local);
            if (!staging.isEmpty())
                QDir(staging).removeRecursively();
            // Pushed only after the pull, so that the push starts from a local copy that can
            // already hold what the shared one had.
            if (isCurrent(generation))
                pushSection(id);
        };
    });
}

// Head of the chain agreeNext, pullSection, pushSection, sectionAgreed and back here. Each pass
// takes one section, so the chain has at most one job in the queue at a time.
void agreeNext()
{
    if (loading.sections.isEmpty()) {
        endLoading();
        return;
    }
    pullSection(loading.sections.takeFirst());
}

void sharedLoaded(bool available, QList<Solution> const& found)
{
    serverAvailable = available;
    if (!available) {
        endLoading();
        return;
    }
    for (Solution const& solution : found)
        table.insert(Key { Server, solution.sectionId }, solution);
    // Every section with a valid solution in either place, once: with A and B local and B and C
    // shared, the list holds three and progress starts at 0 of 3.
    QList<QUuid> sections;
    for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        if (entry->isValid() && !sections.contains(entry.key().sectionId))
            sections.append(entry.key().sectionId);
    loading.sections = sections;
    loading.total = sections.size();
    reportStep();
    agreeNext();
}

} // namespace

// `finished` can run before this returns: without a shared path in the settings the loading ends
// at once.
void startLoading(std::function<void(int, int)> progress, std::function<void()> finished)
{
    loadSolutions(Local);
    loading = Loading { std::move(progress), std::move(finished), {}, 0, 0 };
    if (settings().solutionsPath.isEmpty()) {
        serverAvailable = false;
        endLoading();
        return;
    }
    loadingShared = true;
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    ShareQueue::post(nullptr, [where, generation]() -> ShareQueue::Finish {
        QList<Solution> found;
        bool isFolder = false;
        bool const available = SharedPlace::load(where, found, isFolder);
        return [available, found, isFolder, generation]() {
            // Given up meanwhile: the loading has already been ended, so settings and table stay
            // untouched.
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
    // Raised before endLoading, whose `finished` may queue new jobs: those belong to the new
    // generation, while the results of the old ones are dropped.
    ++sharedGeneration;
    serverAvailable = false;
    // Answers stay local and a finished section offers its archive, as with no shared folder.
    settings().solutionsDirExists = false;
    if (loadingShared)
        endLoading();
}

namespace {

// Runs `work` on the share thread over the shared copy of `local`'s section, starting from the
// copy the registry knows; the copy it leaves is registered and `done` is told its result here.
void queueOnSharedCopy(Solution const& local, QObject* context, std::function<void(bool)> done,
    std::function<bool(SharedPlace::Where const&, Solution&)> work)
{
    if (placeClosed(Server) || !local.isValid()) {
        done(false);
        return;
    }
    SharedPlace::Where const where = sharedWhere();
    int const generation = sharedGeneration;
    Solution const* const known = registered(Server, local.sectionId);
    Solution const hint = known != nullptr ? *known : Solution();
    ShareQueue::post(context, [hint, where, generation, done, work]() -> ShareQueue::Finish {
        Solution server = hint;
        bool const result = work(where, server);
        return [result, server, generation, done]() {
            // Here `done` is not called at all, nor is it when `context` has gone; a caller cannot
            // count on an answer.
            if (!isCurrent(generation))
                return;
            // Registered whatever `result` says: a transfer can have written the shared copy and
            // still report false because an answer is missing in it.
            if (server.isValid())
                table.insert(Key { Server, server.sectionId }, server);
            done(result);
        };
    });
}

} // namespace

void queueSharedStore(Solution const& local, QList<SharedPlace::WrittenAnswer> const& written,
    QObject* context, std::function<void(bool)> done)
{
    queueOnSharedCopy(
        local, context, std::move(done), [local, written](SharedPlace::Where const& where, Solution& server) {
            return SharedPlace::storeAnswers(where, local, written, server);
        });
}

void queueTransfer(Solution const& local, Section const& section, bool unlessEqual, QObject* context,
    std::function<void(bool)> done)
{
    queueOnSharedCopy(local, context, std::move(done),
        [local, section, unlessEqual](SharedPlace::Where const& where, Solution& server) {
            bool const pushed = SharedPlace::push(where, local,
                unlessEqual ? SharedPlace::Merge::UnlessEqual : SharedPlace::Merge::Always, server);
            // With `unlessEqual` a push that left the shared copy short is repeated with Always;
            // without it the first push was already Always, so there is no second try and the
            // result is false.
            if (pushed && SharedPlace::holdsEveryEnteredAnswer(server, section))
                return true;
            // Equal answers are not enough: one may be final here and its text broken there.
            return pushed && unlessEqual
                && SharedPlace::push(where, local, SharedPlace::Merge::Always, server)
                && SharedPlace::holdsEveryEnteredAnswer(server, section);
        });
}

void resetForTests()
{
    // Order matters: the old jobs settle first, the raised number then cuts off any that outlasted
    // the wait, and SharedPlace is cleared by a job, behind whatever is still queued.
    ShareQueue::waitUntilIdle(30000);
    ++sharedGeneration;
    loadingShared = false;
    loading = Loading();
    userName = QString();
    serverAvailable = false;
    table.clear();
    ShareQueue::post(nullptr, []() -> ShareQueue::Finish {
        SharedPlace::forget();
        return nullptr;
    });
}

} // namespace SolutionRegistry
