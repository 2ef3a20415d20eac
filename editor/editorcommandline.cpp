#include "editorcommandline.h"

#include <QFileInfo>

namespace {
QString const description = QStringLiteral(
    "Редактор разделов Praxel: создаёт и изменяет разделы с кейсами, которые читает программа\n"
    "ученика. Папка разделов открывается из меню «Файл» окна или указывается при запуске.");
QString const pathName = QStringLiteral("ПАПКА");
QString const pathText = QStringLiteral(
    "Открыть папку разделов ПАПКА или папку разделов, которую называет файл настроек обучения "
    "(Settings.json).");
QString const noPathText = QStringLiteral("нет ни папки, ни файла «%1»");

EditorCommandLine finalLine(ProgramLine const& line)
{
    EditorCommandLine whole;
    static_cast<ProgramLine&>(whole) = line;
    return whole;
}
} // namespace

EditorCommandLine readEditorCommandLine(QStringList const& arguments)
{
    ProgramOptions options(QStringLiteral("praxel-editor"), description);
    options.allowOneArgument(pathName, pathText);
    EditorCommandLine line;
    if (!options.read(arguments, line))
        return line;
    QStringList const given = options.parser().positionalArguments();
    if (given.isEmpty())
        return line;
    QFileInfo const path(given.constFirst());
    if (!path.isDir() && !path.isFile())
        return finalLine(options.wrongLine(noPathText.arg(given.constFirst())));
    line.openPath = path.absoluteFilePath();
    return line;
}
