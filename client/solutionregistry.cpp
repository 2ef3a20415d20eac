#include "solutionregistry.h"

#include "fileutils.h"
#include "settings.h"
#include "validators.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace SolutionRegistry {
namespace {

struct Key {
    int place;
    QUuid sectionId;

    bool operator==(Key const& other) const { return place == other.place && sectionId == other.sectionId; }
};

uint qHash(Key const& key, uint seed = 0)
{
    return ::qHash(key.sectionId, seed);
}

using Table = QHash<Key, Solution>;

QString userName;
bool serverAvailable = false;
Table table;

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
    return &*found;
}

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
    // The user name comes from a data file or the keyboard: it must name exactly one folder
    // inside the place folder, or nothing at all is made.
    if (base.isEmpty() || !isPlainFolderName(userName))
        return QString();
    QDir const dir(base);
    QString const path = pathInside(dir, userName);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).isDir() || dir.mkdir(userName) ? path : QString();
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
    solution.userName = userName;
    return storeSolution(place, solution) ? solution : Solution();
}

bool mergeSolution(Solution const& source, SolutionPlace place, Solution& target)
{
    if (placeClosed(place))
        return false;
    if (target.dirPath.isEmpty() && !storeSolution(place, target))
        return false;
    if (!target.merge(source))
        return false;
    table.insert(Key { place, target.sectionId }, target);
    return true;
}

void syncSolutions(SolutionPlace from, SolutionPlace to)
{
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
    local->restoreDocument(*server, c.id);
    server->restoreDocument(*local, c.id);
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
    loadSolutions(Local);
    serverAvailable = loadSolutions(Server);
    if (!serverAvailable)
        return;
    syncSolutions(Server, Local);
    syncSolutions(Local, Server);
}

void resetForTests()
{
    userName = QString();
    serverAvailable = false;
    table.clear();
}

} // namespace SolutionRegistry
