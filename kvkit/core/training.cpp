/*
 * Finds a training's settings file, loads it and turns the paths it names into absolute ones; a
 * file that fails the check leaves the settings at their defaults and the reason in
 * settingsProblem.
 */
#include "training.h"

#include "recordcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

Training Training::open(QString const& folder)
{
    Training training;
    training.folder = QFileInfo(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath();
    training.settingsPath = QDir(training.folder).absoluteFilePath(QStringLiteral("Settings.json"));
    training.settings.filePath = training.settingsPath;
    QJsonObject object;
    QString problem;
    if (!readRecordForCheck(training.settingsPath, object, problem))
        training.settingsProblem = problem;
    else
        training.settings.read();
    return training;
}

QString Training::resolve(QString const& setting) const
{
    if (setting.isEmpty())
        return QString();
    // An absolute setting passes through unchanged; "../a" in "/t/b" gives "/t/a".
    return QDir::cleanPath(QDir(folder).absoluteFilePath(setting));
}
