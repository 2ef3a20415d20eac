#pragma once

#include "programline.h"

#include <QStringList>

// The editor's command line has no options of its own beyond --help and --version.
using EditorCommandLine = ProgramLine;

// Reads `arguments` (the program's path first). Needs an application object, of any kind.
// Unless `strict`, unknown options and stray arguments are let through, so that --help and
// --version are answered before a window system is reached.
EditorCommandLine readEditorCommandLine(QStringList const& arguments, bool strict);
