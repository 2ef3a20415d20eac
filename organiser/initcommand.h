#pragma once

#include <QString>

// `init FOLDER`: lays out a new training in FOLDER (layOutTraining) and says what it made, or
// why it made nothing. Gives an ExitStatus: ProblemsFound when the folder was refused or a file
// could not be written.
int runInit(QString const& folder);
