/*
 * Converts groups to JSON and back and keeps a list of them in one file. Loading hands the file's
 * object to listFromJson, which builds a group from each array element and drops those without an
 * id or a name. Saving makes no such check, so a group saved with an empty name is gone after the
 * next load.
 */
#include "group.h"

#include "jsonfile.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace {

QString const groupsKey = QStringLiteral("groups");
QString const idKey = QStringLiteral("id");
QString const nameKey = QStringLiteral("name");
QString const userNamesKey = QStringLiteral("userNames");

QSet<QString> readUserNames(QJsonValue const& value)
{
    QSet<QString> names;
    // A member that is not a string counts as the empty name, as the format says.
    for (QJsonValue const& element : value.toArray())
        names.insert(element.toString());
    return names;
}

} // namespace

Group Group::createGroup()
{
    Group group;
    group.id = QUuid::createUuid();
    return group;
}

Group Group::fromJson(QJsonObject const& object)
{
    Group group;
    // Text that is no UUID gives a null id, which isValid then rejects.
    group.id = QUuid(object.value(idKey).toString());
    group.name = object.value(nameKey).toString();
    group.userNames = readUserNames(object.value(userNamesKey));
    return group;
}

WriteResult Group::save(QList<Group> const& groups, QString const& path)
{
    QJsonArray array;
    for (Group const& group : groups)
        array.append(group.toJson());
    return writeJSON(path, QJsonObject { { groupsKey, array } });
}

QList<Group> Group::load(QString const& path)
{
    QJsonObject object;
    return readJSON(path, object) ? listFromJson(object) : QList<Group>();
}

QList<Group> Group::listFromJson(QJsonObject const& object)
{
    QList<Group> groups;
    // A missing or non-array value reads as an empty array, and an element that is no object as an
    // empty one, dropped as invalid.
    for (QJsonValue const& element : object.value(groupsKey).toArray()) {
        Group const group = fromJson(element.toObject());
        if (group.isValid())
            groups.append(group);
    }
    return groups;
}

bool Group::isValid() const
{
    return !id.isNull() && !name.isEmpty();
}

QJsonObject Group::toJson() const
{
    // A QSet has no fixed order, so two saves of equal groups may list the names differently.
    QJsonArray names;
    for (QString const& userName : userNames)
        names.append(userName);
    return QJsonObject { { idKey, id.toString() }, { nameKey, name }, { userNamesKey, names } };
}

void Group::sort()
{
    // A snapshot: later changes to userNames show here after another sort().
    sortedUserNames = userNames.values();
    std::sort(sortedUserNames.begin(), sortedUserNames.end());
}
