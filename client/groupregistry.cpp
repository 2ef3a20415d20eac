#include "groupregistry.h"

#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <utility>

namespace {

QList<Group> groupList;
// Points into groupList's elements; valid until the list is replaced.
QHash<QUuid, Group const*> groupIndex;
Group const emptyGroup;

void putInto(QHash<QUuid, Group>& table, QList<Group> const& groups)
{
    for (Group const& group : groups)
        table.insert(group.id, group);
}

QList<Group> loadedIfPresent(QString const& path)
{
    return QFile::exists(path) ? Group::load(path) : QList<Group>();
}

// A shared group replaces a local one of the same id whole: its members are not united.
QList<Group> mergedGroups(QString const& localPath, QString const& sharedPath)
{
    QHash<QUuid, Group> table;
    putInto(table, loadedIfPresent(localPath));
    if (QFileInfo::exists(sharedPath))
        putInto(table, Group::load(sharedPath));
    return table.values();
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
