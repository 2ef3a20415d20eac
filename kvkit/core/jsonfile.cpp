#include "jsonfile.h"

#include "boundedfile.h"
#include "recordcheck.h"
#include "savefile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

bool readJSON(QString const& fileName, QJsonObject& object)
{
    // Only a regular file within the cap: a pipe would block for ever, a device never end.
    QByteArray const bytes = readBoundedFile(fileName, MaxRecordFileSize);
    if (bytes.isNull())
        return false;
    QJsonParseError error {};
    QJsonDocument const document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

WriteResult writeJSON(QString const& fileName, QJsonObject const& object)
{
    return saveWhole(fileName, QJsonDocument(object).toJson());
}
