#pragma once

#include "trainingsettings.h"

// The client's one settings object, bound to "Settings.json" in the working folder.
// Made on the first call; nothing is read until someone calls read().
TrainingSettings& settings();

// Reads the settings file into settings() and remembers whether it may be written later. The
// solutions folder is not looked at: `solutionsDirExists` stays false until the login's loading
// of the shared place says whether it is a folder.
bool readSettings();

// False when the settings file existed at the last readSettings() but could not be read:
// writing it then would replace the organiser's whole configuration by defaults.
bool maySaveSettings();
