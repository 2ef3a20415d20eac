/*
 * Gives the forms and message boxes their wording, each text as an inline function so that several
 * sources can include this header. Texts with %1, %2 or %3 are patterns that the caller completes
 * with arg(), so the numbers and their meaning must stay in step with the calls. Some texts are
 * sentence fragments meant to be set into another text.
 */
#pragma once

// The texts of the forms that set up a training (its settings and its groups), in one place.

#include <QString>

namespace TrainingTexts {

inline QString newTrainingTitle()
{
    return QStringLiteral("Новое обучение");
}
inline QString newTrainingFolderTitle()
{
    return QStringLiteral("Новое обучение: выберите или создайте пустую папку");
}
// %1 is the folder that holds the settings file, not the file itself; layoutFailureText() cuts the
// file name off.
inline QString settingsExistText()
{
    return QStringLiteral(
        "В папке «%1» уже есть файл настроек Settings.json: новое обучение в ней не "
        "создано. Откройте его настройки («Настройки обучения…») или выберите другую папку.");
}
inline QString folderNotMadeText()
{
    return QStringLiteral("Не удалось создать папку «%1».");
}
inline QString layoutWriteFailedText()
{
    return QStringLiteral("Не удалось записать файл «%1».");
}
inline QString madeStatus()
{
    return QStringLiteral("Обучение создано в папке «%1».");
}

inline QString settingsTitle()
{
    return QStringLiteral("Настройки обучения");
}
inline QString settingsFileTitle()
{
    return QStringLiteral("Файл настроек обучения");
}
inline QString settingsFilter()
{
    return QStringLiteral("Настройки (Settings.json *.json)");
}
// %1 is the path and %2 the problem reported by the read. Both go into one arg() call, so a "%2"
// inside a file name is not taken for a placeholder.
inline QString settingsUnreadableText()
{
    return QStringLiteral("Файл настроек «%1» не читается: %2. Исправьте его в текстовом редакторе или "
                          "удалите и создайте обучение заново; сейчас он не изменён.");
}
// The promise that the input is kept rests on TrainingSettingsForm::accept(), which returns
// without closing when the write fails.
inline QString settingsWriteFailedText()
{
    return QStringLiteral("Не удалось записать файл настроек «%1». Всё введённое осталось в форме.");
}
inline QString trainingFolderText()
{
    return QStringLiteral("Обучение в папке «%1»");
}
inline QString loginByNameText()
{
    return QStringLiteral(
        "Фамилия и имя (FirstNameAndSurname): выбрать себя в группе или ввести фамилию и имя");
}
inline QString loginByLoginText()
{
    return QStringLiteral("Логин (Login): выбрать себя в группе или ввести логин");
}
inline QString loginFromGroupText()
{
    return QStringLiteral("Только из группы (OnlyFromGroup): выбрать себя в группе");
}
inline QString sectionsFolderTitle()
{
    return QStringLiteral("Папка разделов");
}
inline QString solutionsFolderTitle()
{
    return QStringLiteral("Общая папка для ответов");
}
inline QString groupsFileTitle()
{
    return QStringLiteral("Файл групп");
}
inline QString groupsFilter()
{
    return QStringLiteral("Файл групп (*.json)");
}
// %1 is the group's id, as the settings hold no name for a group that the file lacks.
inline QString unknownGroupText()
{
    return QStringLiteral("%1 (этой группы нет в файле групп)");
}

inline QString groupsTitle()
{
    return QStringLiteral("Группы");
}
inline QString groupsUnreadableText()
{
    return QStringLiteral("Файл групп «%1» не читается: %2. Исправьте его в текстовом редакторе или "
                          "удалите; сейчас он не изменён.");
}
// GroupsDialog::accept() keeps this promise in the same way: it closes the dialog only after a
// successful save.
inline QString groupsWriteFailedText()
{
    return QStringLiteral("Не удалось записать файл групп «%1». Всё введённое осталось в форме.");
}
// Used twice: as the first name of an added group, and by GroupsDraft::save() for a group whose
// name was left blank.
inline QString newGroupName()
{
    return QStringLiteral("Новая группа");
}
inline QString removeGroupText()
{
    return QStringLiteral("Удалить группу «%1» и её список (%2 чел.)? Файл будет изменён при сохранении.");
}
// %1 is the name and %2 one of the three reasons below. Those start in lower case and have no full
// stop because this text supplies it: "Анна" entered twice gives "«Анна» не подходит: уже есть в
// группе."
inline QString nameRefusedText()
{
    return QStringLiteral("«%1» не подходит: %2.");
}
inline QString nameTakenText()
{
    return QStringLiteral("уже есть в группе");
}
inline QString notAFolderNameText()
{
    return QStringLiteral("не может стать именем папки ответов");
}
inline QString blankNameText()
{
    return QStringLiteral("имя пустое");
}

inline QString classListTitle()
{
    return QStringLiteral("Импорт списка класса");
}
inline QString classListFileTitle()
{
    return QStringLiteral("Список класса из электронной таблицы");
}
// Two filters separated by ";;", the form QFileDialog expects; the second lets a list with another
// suffix be picked.
inline QString classListFilter()
{
    return QStringLiteral("Таблица CSV (*.csv *.txt);;Все файлы (*)");
}
inline QString classListUnreadableText()
{
    return QStringLiteral("Список «%1» не прочитан: %2.");
}
inline QString classListSummaryText()
{
    return QStringLiteral("Кодировка %1, разделитель «%2», учеников в списке: %3.");
}
inline QString classListRejectedText()
{
    return QStringLiteral("Не войдут в группу (%1): %2.");
}
inline QString classListAllTakenText()
{
    return QStringLiteral("Все имена подходят.");
}
inline QString classListImportButton()
{
    return QStringLiteral("Создать группу");
}

} // namespace TrainingTexts
