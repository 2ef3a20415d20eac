#include "trainingsettings.h"

#include "jsonfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <utility>

namespace {

struct LoginTypeName {
    LoginType type;
    char const* name;
};

LoginTypeName const loginTypeNames[] = {
    { Login, "Login" },
    { FirstNameAndSurname, "FirstNameAndSurname" },
    { OnlyFromGroup, "OnlyFromGroup" },
};

QString const localDataFolderName = QStringLiteral("localData");
QString const localGroupsFileName = QStringLiteral("Groups.json");

void readString(QJsonObject const& object, QString const& key, QString& member)
{
    member = object.value(key).toString(member);
}

QList<QUuid> readIds(QJsonValue const& value)
{
    QList<QUuid> ids;
    for (QJsonValue const& element : value.toArray()) {
        QUuid const id(element.toString());
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

QJsonArray idsToJson(QList<QUuid> const& ids)
{
    QJsonArray array;
    for (QUuid const& id : ids)
        array.append(id.toString());
    return array;
}

} // namespace

QString loginTypeName(int type)
{
    for (auto const& entry : loginTypeNames)
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    return QString();
}

LoginType loginTypeFromName(QString const& name)
{
    for (auto const& entry : loginTypeNames)
        if (name == QLatin1String(entry.name))
            return entry.type;
    return FirstNameAndSurname;
}

TrainingSettings::TrainingSettings(QString settingsFilePath)
    : filePath(std::move(settingsFilePath))
{
}

bool TrainingSettings::read()
{
    QJsonObject object;
    if (!readJSON(filePath, object))
        return false;
    readString(object, QStringLiteral("lastLogin"), lastLogin);
    readString(object, QStringLiteral("lastFirstName"), lastFirstName);
    readString(object, QStringLiteral("lastSurname"), lastSurname);
    readString(object, QStringLiteral("sectionsPath"), sectionsPath);
    readString(object, QStringLiteral("solutionsPath"), solutionsPath);
    solutionsDirExists = !solutionsPath.isEmpty() && QFileInfo(solutionsPath).isDir();
    readString(object, QStringLiteral("groupsPath"), groupsPath);
    loginType = loginTypeFromName(object.value(QStringLiteral("loginType")).toString());
    areAllGroupsAllowed = object.value(QStringLiteral("areAllGroupsAllowed")).toBool(areAllGroupsAllowed);
    customGroups = readIds(object.value(QStringLiteral("customGroups")));
    return true;
}

bool TrainingSettings::write() const
{
    QJsonObject object;
    object.insert(QStringLiteral("lastLogin"), lastLogin);
    object.insert(QStringLiteral("lastFirstName"), lastFirstName);
    object.insert(QStringLiteral("lastSurname"), lastSurname);
    object.insert(QStringLiteral("sectionsPath"), sectionsPath);
    object.insert(QStringLiteral("solutionsPath"), solutionsPath);
    object.insert(QStringLiteral("groupsPath"), groupsPath);
    object.insert(QStringLiteral("loginType"), loginTypeName(loginType));
    object.insert(QStringLiteral("areAllGroupsAllowed"), areAllGroupsAllowed);
    object.insert(QStringLiteral("customGroups"), idsToJson(customGroups));
    return writeJSON(filePath, object);
}

QString TrainingSettings::localDataPath() const
{
    QDir const workingDir = QDir::current();
    if (!workingDir.exists(localDataFolderName) && !workingDir.mkdir(localDataFolderName))
        return QString();
    return workingDir.absoluteFilePath(localDataFolderName);
}

QString TrainingSettings::localGroupsPath() const
{
    QString const dataPath = localDataPath();
    if (dataPath.isEmpty())
        return QString();
    return QDir(dataPath).absoluteFilePath(localGroupsFileName);
}

int TrainingSettings::answerType() const
{
    return solutionsDirExists ? ServerAnswers : LocalAnswers;
}
