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

// Reads `arguments` (the program's path first, Qt's own options taken out: withoutQtOptions).
// Needs an application object, of any kind.
CommandLine readCommandLine(QStringList const& arguments);
