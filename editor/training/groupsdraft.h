#pragma once

#include "group.h"
#include "savefile.h"

#include <QList>
#include <QString>

// The groups of one groups file as the groups editor changes them; nothing is written before
// save(). Ids are made here, never typed.
class GroupsDraft {
public:
    // Reads the groups file at `path`; a missing file starts with no group. False when a file is
    // there but does not read, and `problem` says why (a save would lose what it holds).
    bool load(QString const& path, QString& problem);

    QString path() const { return m_path; }
    QList<Group> const& groups() const { return m_groups; }
    bool isModified() const { return m_modified; }

    // Appends a group with a fresh id and the names of `userNames` that can be taken; its index.
    int addGroup(QString const& name, QStringList const& userNames = QStringList());
    void removeGroup(int index);
    void renameGroup(int index, QString const& name);
    // Adds `name` to the group; empty when taken, otherwise why not (userNameProblem).
    QString addUserName(int index, QString const& name);
    void removeUserName(int index, QString const& name);

    // Writes the file whole; a group left without a name is saved under the name of a new group,
    // so that the client does not skip it.
    WriteResult save();

private:
    QString m_path;
    QList<Group> m_groups;
    bool m_modified = false;
};

// Why `name` cannot be a learner of `group`: blank, not a plain folder name (each name becomes
// the folder of the learner's answers), or there already; empty when it can.
QString userNameProblem(Group const& group, QString const& name);
