/*
 * Returns the Russian texts of the editor as ready QString values, one small function for each
 * text, with no state and no order of calls. QStringLiteral lays the characters out at compile
 * time, so a call neither parses nor converts them, and inline lets several source files include
 * the header. Texts with %1, %2 and so on are templates that the caller completes with
 * QString::arg, which fills the lowest number first. Moving a marker within its sentence is
 * therefore harmless, but renumbering markers puts the caller's values in the wrong places.
 */
#pragma once

// The texts of the editor's main window and its boxes, in one place.

#include <QString>

namespace EditorTexts {

// Stands alone while no section is open; otherwise updateTitle puts the section's name in front of
// it.
inline QString windowTitle()
{
    return QStringLiteral("Редактор разделов");
}
inline QString aboutTitle()
{
    return QStringLiteral("Praxel — редактор разделов");
}
inline QString aboutPurpose()
{
    return QStringLiteral(
        "Организатор обучения создаёт и изменяет в нём разделы с кейсами: вопросы, ответы наставника "
        "и рисунки, которые ученик видит в программе Praxel.");
}
inline QString unsavedDiscardButton()
{
    return QStringLiteral("Не сохранять");
}
inline QString linkTitle()
{
    return QStringLiteral("Ссылка");
}
// Names the kinds of address that askForLink accepts, and says that an empty field means no link.
// Keep it in step with badLinkText and with the isDocumentLink check.
inline QString linkLabel()
{
    return QStringLiteral("Адрес страницы (http://, https://) или почты (mailto:); пусто — не ссылка:");
}
inline QString badLinkText()
{
    return QStringLiteral(
        "«%1» не годится для ссылки: ученик может открыть только страницу (http://, https://) или "
        "адрес почты (mailto:).");
}
// %1 is the action's name and %2 its shortcut; an action without a shortcut gets the bare name
// instead, so no empty brackets appear.
inline QString buttonTip()
{
    return QStringLiteral("%1 (%2)");
}
inline QString mendableTip()
{
    return QStringLiteral("%1\nДвойной щелчок открывает раздел, чтобы его исправить.");
}
inline QString notMendableStatus()
{
    return QStringLiteral("Этот файл редактор открыть не может: исправьте его в текстовом редакторе.");
}
// Not only a label: addCase hands it to the draft as the new case's name, which stays until the
// organiser types another.
inline QString newCaseName()
{
    return QStringLiteral("Новый кейс");
}
inline QString noFolderText()
{
    return QStringLiteral("Папка разделов не открыта");
}
inline QString sectionItemText()
{
    return QStringLiteral("%1 (%2)");
}
inline QString savedStatus()
{
    return QStringLiteral("Раздел сохранён.");
}
inline QString savedWithProblemsStatus()
{
    return QStringLiteral("Раздел сохранён; замечаний: %1.");
}

inline QString openFolderTitle()
{
    return QStringLiteral("Папка разделов");
}
inline QString openSettingsTitle()
{
    return QStringLiteral("Файл настроек");
}
inline QString settingsFilter()
{
    return QStringLiteral("Настройки (*.json)");
}
inline QString noSettingsText()
{
    return QStringLiteral("В файле настроек «%1» не указана папка разделов, или его не удалось прочитать.");
}
inline QString noFolderAtText()
{
    return QStringLiteral("Папки разделов «%1» нет.");
}

inline QString newSectionTitle()
{
    return QStringLiteral("Новый раздел");
}
inline QString saveCopyTitle()
{
    return QStringLiteral("Копия раздела");
}
inline QString sectionFilter()
{
    return QStringLiteral("Разделы (*.kvs)");
}
inline QString outsideFolderText()
{
    return QStringLiteral("Файл раздела «%1» должен лежать в папке разделов «%2».");
}
inline QString fileExistsText()
{
    return QStringLiteral("Файл «%1» уже есть. Выберите другое имя.");
}

inline QString saveTitle()
{
    return QStringLiteral("Сохранение раздела");
}
// Promises that nothing was written, so it fits only a check of the names that comes before the
// first write.
inline QString nameOutsideText()
{
    return QStringLiteral(
        "Имя файла «%1» ведёт за пределы папки раздела. Ничего не записано: исправьте имя в файле раздела.");
}
// Unlike nameOutsideText, this one admits a partly written section and tells the user that the
// editor still holds everything typed.
inline QString writeFailedText()
{
    return QStringLiteral(
        "Не удалось записать файл «%1». Раздел сохранён не полностью; всё, что вы ввели, осталось в "
        "редакторе. Освободите место или проверьте права на папку и сохраните снова.");
}
inline QString copyFailedText()
{
    return QStringLiteral(
        "Не удалось сохранить копию «%1»: в её папке уже есть файлы с теми же именами, или запись не "
        "удалась. Выберите другую, пустую папку.");
}

inline QString unsavedTitle()
{
    return QStringLiteral("Несохранённые изменения");
}
inline QString unsavedText()
{
    return QStringLiteral("В разделе «%1» есть несохранённые изменения. Сохранить их?");
}

inline QString sameIdTitle()
{
    return QStringLiteral("Одинаковый идентификатор");
}
inline QString sameIdText()
{
    return QStringLiteral(
        "У раздела «%1» тот же идентификатор, что и у раздела «%2» (%3): видимо, один из них — "
        "копия другого, и ответы обучаемых к ним смешаются.");
}

// The learners' answers that a same-id question names: in the shared solutions folder, found by
// the section's id and file name.
inline QString answersOfOneText()
{
    // %2 is the section that has answers, %1 describes them, and %3 is the section without any. %3
    // stands twice, and one arg value fills both places.
    return QStringLiteral(
        "В общей папке для ответов ответы обучаемых (%1) есть только у раздела «%2», у раздела «%3» их "
        "нет. Новый идентификатор нужен разделу «%3».");
}
inline QString answersOfBothText()
{
    // The markers go in pairs: %1 with %2 for one section, %3 with %4 for the other.
    return QStringLiteral(
        "Ответы обучаемых есть у обоих разделов (у «%1» — %2, у «%3» — %4): раздел, получивший новый "
        "идентификатор, потеряет связь со своими ответами.");
}
inline QString answersOfNoneText()
{
    return QStringLiteral("Ответов обучаемых к этим разделам в общей папке для ответов нет.");
}
// Kept apart from answersOfNoneText: a folder that was not found says nothing about whether
// answers exist.
inline QString answersUnknownText()
{
    return QStringLiteral("Общая папка для ответов не найдена, поэтому неизвестно, у какого из разделов есть "
                          "ответы обучаемых.");
}
// The new identifier waits for the next save here, while freshIdForOtherText announces a write to
// the other section's file at once. The wording has to follow that difference, since the user
// agrees to it.
inline QString freshIdForThisText()
{
    return QStringLiteral("Дать разделу «%1» новый идентификатор? Он будет записан при сохранении.");
}
inline QString freshIdForOtherText()
{
    return QStringLiteral("Дать новый идентификатор разделу «%1» (%2)? Его файл будет записан сразу.");
}
inline QString otherIdFailedText()
{
    return QStringLiteral("Не удалось записать файл раздела «%1».");
}

inline QString answeredTitle()
{
    return QStringLiteral("Раздел уже проходят");
}
// %1 is the section's name and %2 describes the answers already there. The question spells out the
// consequence for removed cases, whose answers lose their question.
inline QString answeredText()
{
    return QStringLiteral(
        "К разделу «%1» в общей папке для ответов уже есть ответы обучаемых: %2. Вы добавили, удалили или "
        "переставили кейсы или изменили документы: обучаемые увидят раздел уже изменённым, ответы к "
        "удалённым кейсам останутся без вопроса. Сохранить изменения?");
}

inline QString newSectionFolderTitle()
{
    return QStringLiteral("Папка разделов для нового раздела");
}

inline QString removeCaseTitle()
{
    return QStringLiteral("Удаление кейса");
}
// Says that the files go only when the section is saved; until then the removal can be undone.
inline QString removeCaseText()
{
    return QStringLiteral(
        "Удалить кейс «%1» вместе с его вопросом и ответом наставника? Файлы будут удалены при "
        "сохранении раздела.");
}
inline QString noCaseNameTitle()
{
    return QStringLiteral("Новый кейс");
}
inline QString noCaseNamesText()
{
    return QStringLiteral("Не удалось подобрать свободные имена документов кейса.");
}

inline QString deleteTitle()
{
    return QStringLiteral("Удаление раздела");
}
// Lists what is deleted and what stays: pictures remain in the folder.
inline QString deleteText()
{
    return QStringLiteral(
        "Удалить раздел «%1»? Будут удалены файл раздела, документы кейсов и итоги; рисунки "
        "останутся в папке.");
}
inline QString deleteFailedText()
{
    return QStringLiteral("Не удалось удалить файл раздела «%1».");
}

} // namespace EditorTexts
