#pragma once

#include <QString>
#include <QStringList>

// What the editor's command line asks for. Qt's own options (-style, -platform, ...) are the
// application object's: the strict reading comes after it has taken them out.
struct EditorCommandLine {
    // False when nothing is left to do: --help or --version was answered, or the line is wrong.
    bool run = true;
    int exitCode = 0;
    // For standard output (help, version) and standard error (what is wrong), each ending in a line end.
    QString output;
    QString error;
};

// Reads `arguments` (the program's path first). Needs an application object, of any kind.
// Unless `strict`, unknown options and stray arguments are let through, so that --help and
// --version are answered before a window system is reached.
EditorCommandLine readEditorCommandLine(QStringList const& arguments, bool strict);
