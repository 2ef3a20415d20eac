#pragma once

#include "kvkit_export.h"
#include "savefile.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

// A named set of user names of people who train together, kept in a groups file.
struct KVKIT_EXPORT Group {
    static Group createGroup();
    static Group fromJson(QJsonObject const& object);

    // The groups file: an object whose "groups" array holds the groups in list order.
    static WriteResult save(QList<Group> const& groups, QString const& path);
    // The valid groups of the file in file order; empty on any failure to read it.
    static QList<Group> load(QString const& path);
    // The valid groups of the groups file's top-level object, for a reader that reads the file
    // itself.
    static QList<Group> listFromJson(QJsonObject const& object);

    bool isValid() const;
    QJsonObject toJson() const;
    // Fills sortedUserNames with userNames in plain UTF-16 order (not locale-aware).
    void sort();

    QUuid id;
    QString name;
    QSet<QString> userNames;
    // Never stored; empty until sort().
    QStringList sortedUserNames;
};
