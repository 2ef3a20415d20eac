/*
 * Keeps the groups in memory between load() and save() and applies the rules for learner names.
 * Both ways of adding names, one by one or with a new group, go through userNameProblem(). A group
 * is sorted again after its names change, since the dialog shows the sorted list. Index arguments
 * must be valid; they are not checked here.
 */
#include "groupsdraft.h"

#include "recordcheck.h"
#include "trainingtexts.h"
#include "validators.h"

#include <QFileInfo>

bool GroupsDraft::load(QString const& path, QString& problem)
{
    m_path = path;
    m_groups.clear();
    m_modified = false;
    QFileInfo const file(path);
    // exists() follows links, so it is false for a link whose target is gone. Such a link goes on
    // to the read instead of passing for a missing file.
    if (!file.exists() && !file.isSymLink())
        return true;
    QJsonObject object;
    if (!readRecordForCheck(path, object, problem))
        return false;
    m_groups = Group::listFromJson(object);
    for (Group& group : m_groups)
        group.sort();
    return true;
}

int GroupsDraft::addGroup(QString const& name, QStringList const& userNames)
{
    Group group = Group::createGroup();
    group.name = name;
    // Names that cannot be taken are skipped silently. Each name is tested against those already
    // inserted, so of "Anna", "Anna" the second is dropped as taken.
    for (QString const& userName : userNames)
        if (userNameProblem(group, userName).isEmpty())
            group.userNames.insert(userName);
    group.sort();
    m_groups.append(group);
    m_modified = true;
    return m_groups.size() - 1;
}

void GroupsDraft::removeGroup(int index)
{
    m_groups.removeAt(index);
    m_modified = true;
}

void GroupsDraft::renameGroup(int index, QString const& name)
{
    if (m_groups.at(index).name == name)
        return;
    m_groups[index].name = name;
    m_modified = true;
}

QString GroupsDraft::addUserName(int index, QString const& name)
{
    QString const problem = userNameProblem(m_groups.at(index), name);
    if (!problem.isEmpty())
        return problem;
    m_groups[index].userNames.insert(name);
    m_groups[index].sort();
    m_modified = true;
    return QString();
}

void GroupsDraft::removeUserName(int index, QString const& name)
{
    if (m_groups[index].userNames.remove(name)) {
        m_groups[index].sort();
        m_modified = true;
    }
}

WriteResult GroupsDraft::save()
{
    // Blank names are filled in on a copy, so that a failed write leaves the draft and its
    // modified flag as they were.
    QList<Group> stored = m_groups;
    for (Group& group : stored)
        if (group.name.trimmed().isEmpty())
            group.name = TrainingTexts::newGroupName();
    WriteResult const result = Group::save(stored, m_path);
    if (result) {
        m_groups = stored;
        m_modified = false;
    }
    return result;
}

QString userNameProblem(Group const& group, QString const& name)
{
    if (name.trimmed().isEmpty())
        return TrainingTexts::blankNameText();
    if (!isPlainFolderName(name))
        return TrainingTexts::notAFolderNameText();
    if (group.userNames.contains(name))
        return TrainingTexts::nameTakenText();
    return QString();
}
