/*
 * Turns the argument list into a CommandLine, for enterWorkingFolder to act on later. The shared
 * option reader goes first and can end the reading; only then are the two folder options checked
 * against each other and the folder against the disk. Nothing here changes the working folder.
 */
#include "commandline.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString const programName = QStringLiteral("praxel");
QString const description
    = QStringLiteral("Praxel — тренажёр, в котором учителя разбирают кейсы.\n"
                     "Без параметров работает в текущей папке: Settings.json, разделы и localData/.");
QString const trainingOptionName = QStringLiteral("training");
QString const trainingOptionText = QStringLiteral("Работать в папке обучения ПАПКА, а не в текущей папке.");
QString const trainingValueName = QStringLiteral("ПАПКА");
QString const fromMenuOptionName = QStringLiteral("from-menu");
QString const fromMenuOptionText = QStringLiteral(
    "Работать в папке обучения пользователя; если в ней ещё нет Settings.json, она заполняется "
    "из обучения организатора или из демонстрационного (так программу запускает меню).");
QString const bothFolderOptions = QStringLiteral("--training и --from-menu нельзя указать вместе");
QString const noTrainingFolder = QStringLiteral("папка обучения «%1» не найдена");

// Copies only the ProgramLine part, so a refused line carries no folder choice: trainingFolder
// stays empty and fromMenu false, even if --from-menu was given.
CommandLine finalLine(ProgramLine const& line)
{
    CommandLine whole;
    static_cast<ProgramLine&>(whole) = line;
    return whole;
}
} // namespace

CommandLine readCommandLine(QStringList const& arguments)
{
    ProgramOptions options(programName, description);
    QCommandLineOption const training(trainingOptionName, trainingOptionText, trainingValueName);
    QCommandLineOption const fromMenu(fromMenuOptionName, fromMenuOptionText);
    options.addOption(training);
    options.addOption(fromMenu);

    CommandLine line;
    if (!options.read(arguments, line))
        return line;
    QCommandLineParser const& parser = options.parser();
    line.fromMenu = parser.isSet(fromMenu);
    if (parser.isSet(training)) {
        if (line.fromMenu)
            return finalLine(options.wrongLine(bothFolderOptions));
        QString const folder = parser.value(training);
        // Refuses a missing path, a plain file and an empty value, which enterWorkingFolder would
        // otherwise take for no option.
        if (!QFileInfo(folder).isDir())
            return finalLine(options.wrongLine(noTrainingFolder.arg(folder)));
        // Resolved against the starting folder: "course" given in /home/u becomes /home/u/course.
        line.trainingFolder = QDir(folder).absolutePath();
    }
    return line;
}
