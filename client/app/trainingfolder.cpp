/*
 * Fills a folder with a copy of the first training source that has a settings file and can be
 * copied, the system-wide one before the demo. The copy is built in a staging folder inside the
 * target, then renamed into place entry by entry. The settings file serves both as the test of a
 * usable source and as the sign of a complete layout. The source paths come from the program's
 * folder on Windows and from build-time constants elsewhere.
 */
#include "trainingfolder.h"

#include "fileutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString const settingsFileName = QStringLiteral("Settings.json");
QString const folderName = QStringLiteral("praxel");
QString const systemTrainingFolderName = QStringLiteral("training");
QString const demoFolderName = QStringLiteral("demo");
// The copy is made here first, so that only whole entries are moved into the training folder.
QString const stagingFolderName = QStringLiteral(".laying-out");

bool hasSettings(QString const& folder)
{
    // An empty path must be refused first: QDir takes it as the current folder, whose own settings
    // file would then count.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(settingsFileName)).isFile();
}

bool moveEntriesIn(QDir const& staging, QDir const& target)
{
    QStringList names = staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // The settings file marks a finished layout, so it comes last.
    names.removeAll(settingsFileName);
    // Appended even if the staging folder has none: unless the target has one, the rename then
    // fails and so does the layout.
    names.append(settingsFileName);
    for (QString const& name : qAsConst(names)) {
        QString const to = pathInside(target, name);
        if (to.isEmpty())
            return false;
        // A folder already in the target is kept whole, not merged with the staged one of the same
        // name.
        if (QFileInfo::exists(to))
            continue;
        if (!QDir().rename(staging.filePath(name), to))
            return false;
    }
    return true;
}

bool copyTraining(QString const& source, QString const& folder)
{
    QDir const target(folder);
    QDir staging(target.filePath(stagingFolderName));
    // A staging folder left behind by a start that was cut short is ours to clear.
    if ((staging.exists() && !staging.removeRecursively()) || !target.mkpath(stagingFolderName))
        return false;
    bool const copied = copyDir(QDir(source), staging) && moveEntriesIn(staging, target);
    // Runs after a failed copy too, and drops staged entries whose names were already taken.
    staging.removeRecursively();
    return copied && hasSettings(folder);
}
} // namespace

TrainingSources installedTrainingSources()
{
#ifdef Q_OS_WIN
    return trainingSourcesBeside(QCoreApplication::applicationDirPath());
#else
    return { QStringLiteral(KVK_SYSTEM_TRAINING_DIR), QStringLiteral(KVK_DEMO_TRAINING_DIR) };
#endif
}

TrainingSources trainingSourcesBeside(QString const& programFolder)
{
    QDir const folder(programFolder);
    return { folder.filePath(systemTrainingFolderName), folder.filePath(demoFolderName) };
}

QString userTrainingFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(folderName);
}

TrainingOrigin layOutUserTraining(QString const& folder, TrainingSources const& sources)
{
    if (hasSettings(folder))
        return TrainingOrigin::Kept;
    if (!QDir().mkpath(folder))
        return TrainingOrigin::Missing;
    if (hasSettings(sources.systemFolder) && copyTraining(sources.systemFolder, folder))
        return TrainingOrigin::FromSystem;
    if (hasSettings(sources.demoFolder) && copyTraining(sources.demoFolder, folder))
        return TrainingOrigin::FromDemo;
    return TrainingOrigin::Missing;
}
