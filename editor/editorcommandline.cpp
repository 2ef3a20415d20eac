#include "editorcommandline.h"

namespace {
QString const description = QStringLiteral(
    "Редактор разделов Praxel: создаёт и изменяет разделы с кейсами, которые читает программа\n"
    "ученика. Папка разделов открывается из меню «Файл» окна.");
} // namespace

EditorCommandLine readEditorCommandLine(QStringList const& arguments)
{
    ProgramOptions options(QStringLiteral("praxel-editor"), description);
    EditorCommandLine line;
    options.read(arguments, line);
    return line;
}
