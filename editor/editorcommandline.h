#pragma once

#include "programline.h"

#include <QString>
#include <QStringList>

// What the editor's command line asks for: --help and --version, and what to open at start.
struct EditorCommandLine : ProgramLine {
    // A sections folder or a training's settings file, absolute; null when none was given.
    QString openPath;
};

// Reads `arguments` (the program's path first, Qt's own options taken out: withoutQtOptions).
// A path that names neither a folder nor a file makes the line wrong. Needs an application
// object, of any kind.
EditorCommandLine readEditorCommandLine(QStringList const& arguments);
