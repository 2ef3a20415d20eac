#pragma once

#include "kvkit_export.h"
#include "trainingsettings.h"

#include <QString>

// A training folder as the client sees it when it runs there: "Settings.json" and the folders and
// files it names, relative paths taken against the training folder.
struct KVKIT_EXPORT Training {
    // Reads the settings of the training folder `folder` (the current folder when empty).
    static Training open(QString const& folder);

    // The absolute path that a setting names, or empty when the setting is empty.
    QString resolve(QString const& setting) const;
    QString sectionsFolder() const { return resolve(settings.sectionsPath); }
    QString solutionsFolder() const { return resolve(settings.solutionsPath); }
    QString groupsFile() const { return resolve(settings.groupsPath); }

    QString folder;
    QString settingsPath;
    // Why the settings file could not be read; null when it was.
    QString settingsProblem;
    TrainingSettings settings { QString() };
};
