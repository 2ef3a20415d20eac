#include "editorcommandline.h"

#include "kvkit.h"

#include <QCommandLineParser>

namespace {
QString const programName = QStringLiteral("praxel-editor");
int const wrongLineExitCode = 1;

EditorCommandLine wrongLine(QString const& why)
{
    EditorCommandLine line;
    line.run = false;
    line.exitCode = wrongLineExitCode;
    line.error = programName + QStringLiteral(": ") + why + QStringLiteral("\nTry '") + programName
        + QStringLiteral(" --help'.\n");
    return line;
}

EditorCommandLine answered(QString const& text)
{
    EditorCommandLine line;
    line.run = false;
    line.output = text;
    return line;
}
} // namespace

EditorCommandLine readEditorCommandLine(QStringList const& arguments, bool strict)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The section editor of Praxel: makes and changes the sections of case studies that the\n"
        "training client reads. A sections folder is opened from the window's File menu."));
    // Not addHelpOption(): its --help-all prints through a path that ends the process.
    QCommandLineOption const help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Print these options and exit."));
    QCommandLineOption const version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Print the version and exit."));
    parser.addOptions({ help, version });

    bool const parsed = parser.parse(arguments);
    if (parser.isSet(help))
        return answered(parser.helpText());
    if (parser.isSet(version))
        return answered(programName + QLatin1Char(' ') + getVersion() + QLatin1Char('\n'));
    if (!strict)
        return EditorCommandLine();
    if (!parsed)
        return wrongLine(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return wrongLine(QStringLiteral("unexpected argument '") + parser.positionalArguments().constFirst()
            + QLatin1Char('\''));
    return EditorCommandLine();
}
