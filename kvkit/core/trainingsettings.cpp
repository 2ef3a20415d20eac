/*
 * Keeps the settings of a training in step with one JSON object on disk. Reading fills the fields
 * and sets the unknown keys aside in otherKeys; writing starts from those and puts the fields on
 * top. read() also looks for the solutions folder, and the flag it sets decides what answerType()
 * returns.
 */
#include "trainingsettings.h"

#include "jsonfile.h"
#include "nametable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <utility>

namespace {

// Values and names pair up by position. The names are what the settings file holds, so a renamed
// one would no longer be recognised in existing files.
NameTable const loginTypeTable {
    { Login, FirstNameAndSurname, OnlyFromGroup },
    { QStringLiteral("Login"), QStringLiteral("FirstNameAndSurname"), QStringLiteral("OnlyFromGroup") },
};

// The keys of the settings file.
QString const lastLoginKey = QStringLiteral("lastLogin");
QString const lastFirstNameKey = QStringLiteral("lastFirstName");
QString const lastSurnameKey = QStringLiteral("lastSurname");
QString const sectionsPathKey = QStringLiteral("sectionsPath");
QString const solutionsPathKey = QStringLiteral("solutionsPath");
QString const groupsPathKey = QStringLiteral("groupsPath");
QString const loginTypeKey = QStringLiteral("loginType");
QString const areAllGroupsAllowedKey = QStringLiteral("areAllGroupsAllowed");
QString const customGroupsKey = QStringLiteral("customGroups");

// Must stay below the keys, which are initialised in order of definition. A new key belongs here
// too, or read() would leave it in otherKeys as well as in its field.
QStringList const knownKeys { lastLoginKey, lastFirstNameKey, lastSurnameKey, sectionsPathKey,
    solutionsPathKey, groupsPathKey, loginTypeKey, areAllGroupsAllowedKey, customGroupsKey };

QString const localDataFolderName = QStringLiteral("localData");
QString const localGroupsFileName = QStringLiteral("Groups.json");

void readString(QJsonObject const& object, QString const& key, QString& member)
{
    // A missing key or a value that is not a string leaves the member as it was.
    member = object.value(key).toString(member);
}

// Text that is no UUID parses to a null id and is dropped; a value that is not an array gives an
// empty list. Duplicates and order are kept.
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
    return loginTypeTable.nameOf(type);
}

QStringList loginTypeNames()
{
    return loginTypeTable.names;
}

LoginType loginTypeFromName(QString const& name)
{
    return static_cast<LoginType>(loginTypeTable.valueOf(name, FirstNameAndSurname));
}

TrainingSettings::TrainingSettings(QString settingsFilePath)
    : filePath(std::move(settingsFilePath))
{
}

bool TrainingSettings::read()
{
    if (!readWithoutFolderCheck())
        return false;
    // A relative path is looked up from the working folder of the process.
    solutionsDirExists = !solutionsPath.isEmpty() && QFileInfo(solutionsPath).isDir();
    return true;
}

bool TrainingSettings::readWithoutFolderCheck()
{
    // A failed read returns before any field is touched, so the earlier values stay.
    QJsonObject object;
    if (!readJSON(filePath, object))
        return false;
    readString(object, lastLoginKey, lastLogin);
    readString(object, lastFirstNameKey, lastFirstName);
    readString(object, lastSurnameKey, lastSurname);
    readString(object, sectionsPathKey, sectionsPath);
    readString(object, solutionsPathKey, solutionsPath);
    // The flag may belong to the previous path, so it is cleared along with the change.
    solutionsDirExists = false;
    readString(object, groupsPathKey, groupsPath);
    // Unlike the strings, a missing login type does not keep the current value but becomes
    // FirstNameAndSurname.
    loginType = loginTypeFromName(object.value(loginTypeKey).toString());
    areAllGroupsAllowed = object.value(areAllGroupsAllowedKey).toBool(areAllGroupsAllowed);
    customGroups = readIds(object.value(customGroupsKey));
    for (QString const& key : knownKeys)
        object.remove(key);
    otherKeys = object;
    return true;
}

WriteResult TrainingSettings::write() const
{
    QJsonObject object = otherKeys;
    object.insert(lastLoginKey, lastLogin);
    object.insert(lastFirstNameKey, lastFirstName);
    object.insert(lastSurnameKey, lastSurname);
    object.insert(sectionsPathKey, sectionsPath);
    object.insert(solutionsPathKey, solutionsPath);
    object.insert(groupsPathKey, groupsPath);
    object.insert(loginTypeKey, loginTypeName(loginType));
    object.insert(areAllGroupsAllowedKey, areAllGroupsAllowed);
    object.insert(customGroupsKey, idsToJson(customGroups));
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
    // After readWithoutFolderCheck() this is LocalAnswers until the caller sets the flag.
    return solutionsDirExists ? ServerAnswers : LocalAnswers;
}
