#pragma once

#include "kvkit_export.h"
#include "savefile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

enum LoginType : int {
    Login = 0,
    FirstNameAndSurname = 1,
    OnlyFromGroup = 2,
};

enum AnswerType : int {
    LocalAnswers = 0,
    ServerAnswers = 1,
};

// The stored name of a login type ("Login", ...); empty for a value without a name.
KVKIT_EXPORT QString loginTypeName(int type);
// The stored names of all login types, in the order of the enumeration.
KVKIT_EXPORT QStringList loginTypeNames();
// The login type stored under `name` (exact match), or FirstNameAndSurname for any other text.
KVKIT_EXPORT LoginType loginTypeFromName(QString const& name);

// The settings of one training installation, kept in a JSON settings file.
struct KVKIT_EXPORT TrainingSettings {
    explicit TrainingSettings(QString settingsFilePath);

    bool read();
    // read() without looking at the solutions folder, which may lie on a server that hangs:
    // `solutionsDirExists` is false afterwards until the caller sets it.
    bool readWithoutFolderCheck();
    WriteResult write() const;

    // Absolute path of "localData" in the working folder, made when missing; empty when it cannot be made.
    QString localDataPath() const;
    QString localGroupsPath() const;
    int answerType() const;

    QString filePath;
    QString lastLogin;
    QString lastFirstName;
    QString lastSurname;
    QString sectionsPath;
    QString solutionsPath;
    QString groupsPath;
    LoginType loginType = FirstNameAndSurname;
    bool areAllGroupsAllowed = true;
    QList<QUuid> customGroups;
    // The keys of the file that are none of the above, as read: write() puts them back unchanged,
    // so that a key of a newer version or an organiser's note survives every save.
    QJsonObject otherKeys;
    // Whether `solutionsPath` named a folder at the last successful read(); never stored.
    bool solutionsDirExists = false;
};
