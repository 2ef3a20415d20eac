/*
 * Keeps one JSON record that pairs the solutions folder's absolute path with a file system name;
 * the name is given back only for the path it was stored with.
 */
#include "knownshare.h"

#include "boundedfile.h"
#include "jsonfile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace KnownShare {
namespace {

QString const solutionsPathKey = QStringLiteral("solutionsPath");
QString const fileSystemKey = QStringLiteral("fileSystem");
// Two paths and a device name.
constexpr qint64 maxRecordSize = 64 * 1024;

// Lets different spellings of one path compare equal: in the working folder /app, "data/../shared"
// becomes "/app/shared". Links are not resolved.
QString absolute(QString const& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QString fileName()
{
    return QStringLiteral("SharedFolder.json");
}

QString recordedFileSystem(QString const& localDataPath, QString const& solutionsPath)
{
    if (localDataPath.isEmpty())
        return QString();
    QJsonObject const object
        = QJsonDocument::fromJson(readFileInside(QDir(localDataPath), fileName(), maxRecordSize)).object();
    // Bytes that hold no JSON object give an empty one, whose path reads as empty and so differs
    // from any absolute path.
    if (object.value(solutionsPathKey).toString() != absolute(solutionsPath))
        return QString();
    return object.value(fileSystemKey).toString();
}

bool record(QString const& localDataPath, QString const& solutionsPath, QString const& fileSystem)
{
    if (localDataPath.isEmpty() || !QDir().mkpath(localDataPath))
        return false;
    QJsonObject const object {
        { solutionsPathKey, absolute(solutionsPath) },
        { fileSystemKey, fileSystem },
    };
    return writeJSON(QDir(localDataPath).filePath(fileName()), object).ok();
}

} // namespace KnownShare
