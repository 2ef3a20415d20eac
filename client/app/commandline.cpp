#include "commandline.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString const programName = QStringLiteral("praxel");

CommandLine finalLine(ProgramLine const& line)
{
    CommandLine whole;
    static_cast<ProgramLine&>(whole) = line;
    return whole;
}
QString const trainingOptionName = QStringLiteral("training");
QString const fromMenuOptionName = QStringLiteral("from-menu");
} // namespace

CommandLine readCommandLine(QStringList const& arguments, bool strict)
{
    ProgramOptions options(programName,
        QStringLiteral(
            "Praxel, a trainer in which teachers work through case studies.\n"
            "Without options it works in the current folder: Settings.json, the sections and localData/."));
    QCommandLineOption const training(trainingOptionName,
        QStringLiteral("Work in the training folder FOLDER instead of the current folder."),
        QStringLiteral("FOLDER"));
    QCommandLineOption const fromMenu(fromMenuOptionName,
        QStringLiteral("Work in the per-user training folder, laid out from the organiser's training or the "
                       "demo when it has no Settings.json yet (the desktop menu starts the client so)."));
    options.addOption(training);
    options.addOption(fromMenu);

    CommandLine line;
    if (!options.read(arguments, strict, line) || !strict)
        return line;
    QCommandLineParser const& parser = options.parser();
    line.fromMenu = parser.isSet(fromMenu);
    if (parser.isSet(training)) {
        if (line.fromMenu)
            return finalLine(
                options.wrongLine(QStringLiteral("--training and --from-menu exclude each other")));
        QString const folder = parser.value(training);
        if (!QFileInfo(folder).isDir())
            return finalLine(
                options.wrongLine(QStringLiteral("no training folder '") + folder + QLatin1Char('\'')));
        line.trainingFolder = QDir(folder).absolutePath();
    }
    return line;
}
