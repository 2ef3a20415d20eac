#include "groupregistry.h"

#include "settings.h"
#include "sharedqueue.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <utility>

namespace {

QList<Group> groupList;
// Points into groupList's elements; valid until the list is replaced.
QHash<QUuid, Group const*> groupIndex;
Group const emptyGroup;

// A group keeps the place where its id first appeared and a later group of that id replaces it
// there, so the login form lists the groups in the same order on every start.
void putInto(QList<Group>& merged, QHash<QUuid, int>& places, QList<Group> const& groups)
{
    for (Group const& group : groups) {
        auto const place = places.constFind(group.id);
        if (place != places.constEnd()) {
            merged[*place] = group;
            continue;
        }
        places.insert(group.id, merged.size());
        merged.append(group);
    }
}

QList<Group> loadedIfPresent(QString const& path)
{
    return QFile::exists(path) ? Group::load(path) : QList<Group>();
}

// The shared file usually lies on the file server, which may hang before the window has shown
// anything: it is read on the share thread and waited for this long, with the window painting
// meanwhile and the learner's input held back until the list is there. Unanswered by then, it
// counts as unreachable, and its late answer is dropped.
int const sharedGroupsTimeout = 3000;

QList<Group> sharedGroupsInTime(QString const& sharedPath)
{
    // Resolved here: the working folder is the GUI thread's to change.
    QString const path = QDir::current().absoluteFilePath(sharedPath);
    QList<Group> shared;
    QEventLoop wait;
    SharedQueue::post(&wait, [path, &shared, &wait]() -> SharedQueue::Finish {
        QList<Group> const read = QFileInfo::exists(path) ? Group::load(path) : QList<Group>();
        // Runs only while `wait` lives, so the references still hold then.
        return [read, &shared, &wait]() {
            shared = read;
            wait.quit();
        };
    });
    QTimer::singleShot(sharedGroupsTimeout, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return shared;
}

// A shared group replaces a local one of the same id whole: its members are not united.
QList<Group> mergedGroups(QString const& localPath, QString const& sharedPath)
{
    QList<Group> merged;
    QHash<QUuid, int> places;
    putInto(merged, places, loadedIfPresent(localPath));
    putInto(merged, places, sharedGroupsInTime(sharedPath));
    return merged;
}

QList<Group> allowedGroups(QList<Group> const& groups, QList<QUuid> const& allowedIds)
{
    QSet<QUuid> const allowed(allowedIds.begin(), allowedIds.end());
    QList<Group> kept;
    for (Group const& group : groups)
        if (allowed.contains(group.id))
            kept.append(group);
    return kept;
}

void rebuildIndex()
{
    // Sort first: the index then takes addresses through const access only, which never
    // detaches the list and so keeps the addresses valid.
    for (Group& group : groupList)
        if (group.sortedUserNames.size() != group.userNames.size())
            group.sort();
    groupIndex.clear();
    for (Group const& group : qAsConst(groupList))
        groupIndex.insert(group.id, &group);
}

} // namespace

namespace GroupRegistry {

void loadGroups()
{
    TrainingSettings const& s = settings();
    QString const localPath = s.localGroupsPath();
    bool const sharedInUse = !s.groupsPath.isEmpty();
    QList<Group> groups = sharedInUse ? mergedGroups(localPath, s.groupsPath) : loadedIfPresent(localPath);
    if (!s.areAllGroupsAllowed)
        groups = allowedGroups(groups, s.customGroups);
    groupList = std::move(groups);
    rebuildIndex();
    if (sharedInUse)
        Group::save(groupList, localPath); // a failed save leaves the merged list in memory
}

QList<Group> const& groups()
{
    return groupList;
}

Group const& groupById(QUuid const& id)
{
    return *groupIndex.value(id, &emptyGroup);
}

} // namespace GroupRegistry
