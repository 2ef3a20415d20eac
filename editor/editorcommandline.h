#pragma once

#include "programline.h"

#include <QStringList>

// The editor's command line has no options of its own beyond --help and --version.
using EditorCommandLine = ProgramLine;

// Reads `arguments` (the program's path first, Qt's own options taken out: withoutQtOptions).
// Needs an application object, of any kind.
EditorCommandLine readEditorCommandLine(QStringList const& arguments);
