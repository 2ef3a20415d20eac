#pragma once

#include <QString>

// `check [TRAINING]`: lists every problem of the training folder with the file it is in.
// Gives an ExitStatus.
int runCheck(QString const& trainingFolder);
