/*
 * Carries out the command that creates a new training folder and reports the outcome. runInit
 * makes the path absolute and hands it to layOutTraining; a failure becomes one line on standard
 * error and the status ProblemsFound, a success a list of what was made, a hint on what to do next
 * and AllWell.
 */
#include "initcommand.h"

#include "console.h"
#include "savefile.h"
#include "traininglayout.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString const madeLine = QStringLiteral("Обучение создано в папке %1:");
QString const placeLine = QStringLiteral("  %1  %2");
QString const settingsMeaning = QStringLiteral("настройки");
QString const sectionsMeaning = QStringLiteral("папка разделов");
QString const solutionsMeaning = QStringLiteral("общая папка для ответов");
QString const groupsMeaning = QStringLiteral("файл групп");
QString const nextSteps = QStringLiteral(
    "Дальше: настройки и группы — в редакторе разделов (Файл → Настройки обучения…), разделы — там же "
    "(Файл → Новый раздел…); проверка — praxel-organiser check %1");
QString const settingsExist
    = QStringLiteral("В папке %1 уже есть файл настроек: обучение не создано, ничего не записано.");
QString const folderNotMade = QStringLiteral("Не удалось создать папку %1.");
QString const writeFailed = QStringLiteral("Не удалось записать файл %1.");

QString native(QString const& path)
{
    return QDir::toNativeSeparators(path);
}

QString failureText(LayoutResult const& result)
{
    switch (result.failure) {
    case LayoutResult::SettingsExist:
        // The result names the settings file, while the message speaks of its folder, so the last
        // part of the path is cut off.
        return settingsExist.arg(native(QFileInfo(result.path).absolutePath()));
    case LayoutResult::FolderNotMade:
        return folderNotMade.arg(native(result.path));
    case LayoutResult::WriteFailed:
        return withReason(writeFailed.arg(native(result.path)), result.writeFailure);
    // Listed for completeness: runInit asks for a text only when the result is not ok.
    case LayoutResult::None:
        break;
    }
    return QString();
}

} // namespace

int runInit(QString const& folder)
{
    // Made absolute so that messages name the full place even when "." was given.
    QString const root = QFileInfo(folder).absoluteFilePath();
    LayoutResult const result = layOutTraining(root);
    if (!result.ok()) {
        printError(failureText(result));
        return ProblemsFound;
    }
    printLine(madeLine.arg(native(root)));
    printLine(placeLine.arg(TrainingLayout::settingsFileName(), settingsMeaning));
    printLine(placeLine.arg(native(TrainingLayout::sectionsPath()), sectionsMeaning));
    printLine(placeLine.arg(native(TrainingLayout::solutionsPath()), solutionsMeaning));
    printLine(placeLine.arg(native(TrainingLayout::groupsPath()), groupsMeaning));
    // Here the folder is shown as the user typed it, so the suggested command works from the same
    // current directory.
    printLine(nextSteps.arg(native(folder)));
    return AllWell;
}
