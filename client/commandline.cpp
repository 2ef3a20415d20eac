/*
 * Reads the arguments into a CommandLine that tells the caller whether to run, and otherwise holds
 * the text to output or the error and exit code. Help and version are answered first, even on a
 * line with mistakes in it. A non-strict call then gets a default CommandLine, while a strict one
 * goes on to check for parse errors, stray arguments and a usable training folder.
 */
#include "commandline.h"

#include "kvkit.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {
QString const programName = QStringLiteral("praxel");
QString const trainingOptionName = QStringLiteral("training");
QString const fromMenuOptionName = QStringLiteral("from-menu");
int const wrongLineExitCode = 1;

// For "unexpected argument 'x'" the error reads "praxel: unexpected argument 'x'", followed on a
// second line by "Try 'praxel --help'."
CommandLine wrongLine(QString const& why)
{
    CommandLine line;
    line.run = false;
    line.exitCode = wrongLineExitCode;
    line.error = programName + QStringLiteral(": ") + why + QStringLiteral("\nTry '") + programName
        + QStringLiteral(" --help'.\n");
    return line;
}

CommandLine answered(QString const& text)
{
    CommandLine line;
    line.run = false;
    line.output = text;
    return line;
}
} // namespace

CommandLine readCommandLine(QStringList const& arguments, bool strict)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Praxel, a trainer in which teachers work through case studies.\n"
        "Without options it works in the current folder: Settings.json, the sections and localData/."));
    // Not addHelpOption(): its --help-all prints through a path that ends the process.
    QCommandLineOption const help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Print these options and exit."));
    QCommandLineOption const version(
        { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("Print the version and exit."));
    QCommandLineOption const training(trainingOptionName,
        QStringLiteral("Work in the training folder FOLDER instead of the current folder."),
        QStringLiteral("FOLDER"));
    QCommandLineOption const fromMenu(fromMenuOptionName,
        QStringLiteral("Work in the per-user training folder, laid out from the organiser's training or the "
                       "demo when it has no Settings.json yet (the desktop menu starts the client so)."));
    parser.addOptions({ help, version, training, fromMenu });

    // parse() only reports failure, where process() would print the error and end the program
    // itself.
    bool const parsed = parser.parse(arguments);
    if (parser.isSet(help))
        return answered(parser.helpText());
    if (parser.isSet(version))
        return answered(programName + QLatin1Char(' ') + getVersion() + QLatin1Char('\n'));
    // Here --training and --from-menu are dropped as well, even when they were read correctly.
    if (!strict)
        return CommandLine();
    if (!parsed)
        return wrongLine(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return wrongLine(QStringLiteral("unexpected argument '") + parser.positionalArguments().constFirst()
            + QLatin1Char('\''));

    CommandLine line;
    line.fromMenu = parser.isSet(fromMenu);
    if (parser.isSet(training)) {
        if (line.fromMenu)
            return wrongLine(QStringLiteral("--training and --from-menu exclude each other"));
        QString const folder = parser.value(training);
        if (!QFileInfo(folder).isDir())
            return wrongLine(QStringLiteral("no training folder '") + folder + QLatin1Char('\''));
        // A relative path is resolved against the current folder now, so it stays right if the
        // working folder changes later.
        line.trainingFolder = QDir(folder).absolutePath();
    }
    return line;
}
