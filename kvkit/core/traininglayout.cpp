/*
 * Turns a folder into a new training, step by step: refuse one that has settings, make the
 * folders, write an empty groups file if there is none, write the settings. The first step that
 * fails ends the run with its path and reason, and what was made before it stays.
 */
#include "traininglayout.h"

#include "group.h"
#include "trainingsettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

LayoutResult failed(
    LayoutResult::Failure failure, QString const& path, WriteFailure writeFailure = WriteFailure::None)
{
    LayoutResult result;
    result.failure = failure;
    result.path = path;
    result.writeFailure = writeFailure;
    return result;
}

bool makeFolder(QString const& path)
{
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

} // namespace

LayoutResult layOutTraining(QString const& folder)
{
    QDir const root(QFileInfo(folder).absoluteFilePath());
    QString const settingsPath = root.absoluteFilePath(TrainingLayout::settingsFileName());
    // A dangling link counts too: writing the settings would replace it.
    QFileInfo const settings(settingsPath);
    if (settings.exists() || settings.isSymLink())
        return failed(LayoutResult::SettingsExist, settingsPath);
    // mkpath also makes missing parents, so "shared/solutions" brings the "shared" folder that the
    // groups file goes into next.
    for (QString const& path : { root.absolutePath(), root.absoluteFilePath(TrainingLayout::sectionsPath()),
             root.absoluteFilePath(TrainingLayout::solutionsPath()) })
        if (!makeFolder(path))
            return failed(LayoutResult::FolderNotMade, path);
    QString const groupsPath = root.absoluteFilePath(TrainingLayout::groupsPath());
    QFileInfo const groups(groupsPath);
    // exists() follows a link and is false for a dangling one, hence the second test.
    if (!groups.exists() && !groups.isSymLink()) {
        WriteResult const written = Group::save({}, groupsPath);
        if (!written)
            return failed(LayoutResult::WriteFailed, groupsPath, written.failure);
    }
    // Fields not set here are written with their defaults, such as FirstNameAndSurname and all
    // groups allowed.
    TrainingSettings newSettings(settingsPath);
    newSettings.sectionsPath = TrainingLayout::sectionsPath();
    newSettings.solutionsPath = TrainingLayout::solutionsPath();
    newSettings.groupsPath = TrainingLayout::groupsPath();
    WriteResult const written = newSettings.write();
    if (!written)
        return failed(LayoutResult::WriteFailed, settingsPath, written.failure);
    return LayoutResult();
}
