#pragma once

#include "programline.h"

#include <QString>
#include <QStringList>

// What the client's command line asks for.
struct CommandLine : ProgramLine {
    // --training FOLDER: work in that folder instead of the current one.
    QString trainingFolder;
    // --from-menu: work in the per-user training folder, as the desktop menu starts the client.
    bool fromMenu = false;
};

// Reads `arguments` (the program's path first). Needs an application object, of any kind.
// Unless `strict`, unknown options and stray arguments are let through, so that --help and
// --version are answered before a window system is reached.
CommandLine readCommandLine(QStringList const& arguments, bool strict);
