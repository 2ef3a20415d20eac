/*
 * Moves one JSON object between memory and a file, parsing on the way in and leaving the replacing
 * of the file to saveWhole.
 */
#include "jsonfile.h"

#include "savefile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

bool readJSON(QString const& fileName, QJsonObject& object)
{
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error {};
    QJsonDocument const document = QJsonDocument::fromJson(file.readAll(), &error);
    // A top-level array parses without error but is refused here, before `object` is touched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

bool writeJSON(QString const& fileName, QJsonObject const& object)
{
    return saveWhole(fileName, QJsonDocument(object).toJson());
}
