#pragma once

#include "trainingsettings.h"

// The client's one settings object, bound to "Settings.json" in the working folder.
// Made on the first call; nothing is read until someone calls read().
TrainingSettings& settings();

// Reads the settings file into settings() and remembers whether it may be written later.
bool readSettings();

// False when the settings file existed at the last readSettings() but could not be read:
// writing it then would replace the organiser's whole configuration by defaults.
bool maySaveSettings();
