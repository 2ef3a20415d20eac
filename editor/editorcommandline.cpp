/*
 * Sets up the option parser with the program's name and help text, has it fill a fresh
 * EditorCommandLine, and returns that to the caller.
 */
#include "editorcommandline.h"

EditorCommandLine readEditorCommandLine(QStringList const& arguments, bool strict)
{
    ProgramOptions options(QStringLiteral("praxel-editor"),
        QStringLiteral(
            "The section editor of Praxel: makes and changes the sections of case studies that the\n"
            "training client reads. A sections folder is opened from the window's File menu."));
    EditorCommandLine line;
    options.read(arguments, strict, line);
    return line;
}
