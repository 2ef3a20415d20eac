#pragma once

#include "trainingsettings.h"

// The client's one settings object, bound to "Settings.json" in the working folder.
// Made on the first call; nothing is read until someone calls read().
TrainingSettings& settings();
