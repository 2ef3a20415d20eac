#pragma once

#include "kvkit_export.h"
#include "savefile.h"

#include <QString>

// The places of a new training folder, relative to it, as "Settings.json" names them.
namespace TrainingLayout {
inline QString settingsFileName()
{
    return QStringLiteral("Settings.json");
}
inline QString sectionsPath()
{
    return QStringLiteral("sections");
}
inline QString solutionsPath()
{
    return QStringLiteral("shared/solutions");
}
inline QString groupsPath()
{
    return QStringLiteral("shared/Groups.json");
}
} // namespace TrainingLayout

// How laying out a training folder ended, and at which path.
struct KVKIT_EXPORT LayoutResult {
    enum Failure {
        None,
        // The folder holds a "Settings.json" (or something in its place) already; nothing written.
        SettingsExist,
        // The folder, or one inside it, could not be made (a file stands in its place, no right).
        FolderNotMade,
        // A file could not be written; `writeFailure` says why.
        WriteFailed,
    };
    Failure failure = None;
    QString path;
    WriteFailure writeFailure = WriteFailure::None;
    bool ok() const { return failure == None; }
};

// Lays out a new training in `folder` (made when missing): the sections folder, the shared
// solutions folder, an empty groups file and a "Settings.json" naming the three by relative paths.
// What is there already is left as it is (a groups file is not replaced); a folder that holds a
// "Settings.json" is refused. The settings file is written last, so that a layout that failed
// half-way can simply be made again.
KVKIT_EXPORT LayoutResult layOutTraining(QString const& folder);
