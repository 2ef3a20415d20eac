/*
 * Supplies the Russian wording of the review window, its list, status line and message boxes as
 * small inline functions, each returning a QString built from a literal. Texts with %1, %2 and so
 * on are patterns that the caller fills with arg(), so the numbers and their order are a contract
 * with the call sites in the window. Some texts are fragments meant to be joined to others, and
 * their leading commas, line breaks or lower-case first letters belong to that use.
 */
#pragma once

// The texts of the review window and its boxes, in one place.

#include <QString>

namespace ReviewTexts {

inline QString windowTitle()
{
    return QStringLiteral("Отзывы наставника");
}
// The place takes the training's folder as a native path.
inline QString windowTitleOf()
{
    return QStringLiteral("Отзывы наставника — %1");
}
inline QString allGroups()
{
    return QStringLiteral("Все группы");
}
inline QString unnamedCase()
{
    return QStringLiteral("Кейс без названия");
}
// %1 is the case's number counted from one, %2 its name: index 0 gives "1. <name>".
inline QString caseItem()
{
    return QStringLiteral("%1. %2");
}
// The learner (or the case), then the groups (or when entered), words and the review's mark.
inline QString listItem()
{
    return QStringLiteral("%1\n%2 · %3 · %4");
}
// The places are the learner, the groups, the time entered and the word count, in that order. The
// count is filled by a second arg() call, so its place must keep the highest number.
inline QString answerHeader()
{
    return QStringLiteral("%1; группа: %2; введён %3; слов: %4");
}
inline QString noGroup()
{
    return QStringLiteral("без группы");
}
inline QString unknownTime()
{
    return QStringLiteral("неизвестно когда");
}
// Letter case matters to QDateTime::toString: MM is the month and mm the minute, while HH without
// an AM/PM mark counts hours from 00 to 23.
inline QString timeFormat()
{
    return QStringLiteral("dd.MM.yyyy HH:mm");
}
// Filled on its own and then put in the third place of listItem.
inline QString wordsText()
{
    return QStringLiteral("слов: %1");
}
inline QString notReviewedMark()
{
    return QStringLiteral("без отзыва");
}
inline QString commentOnlyMark()
{
    return QStringLiteral("комментарий");
}
inline QString conflictMark()
{
    return QStringLiteral("два варианта отзыва");
}
// Starts with a comma because it is appended directly to the verdict or to commentOnlyMark.
inline QString sentMark()
{
    return QStringLiteral(", отправлен");
}
inline QString questionHeading()
{
    return QStringLiteral("Вопрос");
}
inline QString mentorAnswerHeading()
{
    return QStringLiteral("Ответ наставника");
}
inline QString noAnswers()
{
    return QStringLiteral("Введённых ответов, подходящих под отбор, нет.");
}
inline QString storeLabel()
{
    return QStringLiteral("Хранилище отзывов: %1");
}
// A whole sentence, since updateStatus may set it after another one with a space between.
inline QString unsentStatus()
{
    return QStringLiteral("Не отправлено изменённых отзывов: %1.");
}
inline QString savedStatus()
{
    return QStringLiteral("Отзыв сохранён.");
}
inline QString lastAnswerStatus()
{
    return QStringLiteral("Отзыв сохранён. Это был последний ответ в списке.");
}
inline QString sendingStatus()
{
    return QStringLiteral("Отзывы отправляются…");
}
inline QString loadingStatus()
{
    return QStringLiteral("Загрузка ответов…");
}
inline QString savingStatus()
{
    return QStringLiteral("Отзыв сохраняется…");
}
// %1 is the reviewer of the version on the left, %2 the reviewer of the one on the right; swapping
// them would credit each text to the wrong mentor.
inline QString conflictText()
{
    return QStringLiteral("Слева первый вариант (%1): он в хранилище и отправляется; справа второй (%2). "
                          "Выберите один.");
}
inline QString conflictVersion()
{
    return QStringLiteral("%1\n%2");
}

inline QString openTitle()
{
    return QStringLiteral("Отзывы наставника");
}
inline QString settingsTitle()
{
    return QStringLiteral("Файл настроек обучения");
}
// Qt reads the patterns inside the parentheses as the filter, so a translation may change the
// words before them but not "*.json".
inline QString settingsFilter()
{
    return QStringLiteral("Настройки (*.json)");
}
inline QString storeFolderTitle()
{
    return QStringLiteral("Папка хранилища отзывов");
}
inline QString collectedFolderTitle()
{
    return QStringLiteral("Папка с собранными архивами");
}
inline QString unsavedTitle()
{
    return QStringLiteral("Несохранённый отзыв");
}
inline QString unsavedText()
{
    return QStringLiteral("Отзыв на ответ «%1» изменён. Сохранить его?");
}
inline QString saveTitle()
{
    return QStringLiteral("Сохранение отзыва");
}
inline QString notSavedText()
{
    return QStringLiteral("Отзыв не сохранён: %1");
}
// Begins in lower case because it follows the colon of notSavedText or storeNotSavedText when no
// more exact reason is known.
inline QString writeFailed()
{
    return QStringLiteral("запись в хранилище отзывов не удалась");
}
inline QString conflictSavedText()
{
    return QStringLiteral("Пока вы писали, другой наставник (%1) изменил отзыв на этот ответ. Ваш вариант "
                          "сохранён рядом с его вариантом; выберите, какой оставить.");
}
inline QString sendTitle()
{
    return QStringLiteral("Отправка отзывов");
}
inline QString nothingToSendText()
{
    return QStringLiteral("Изменённых отзывов нет, отправлять нечего.");
}
inline QString noSharedFolderText()
{
    return QStringLiteral("В настройках обучения нет общей папки для ответов: отзывы некуда отправить.");
}
inline QString allSentText()
{
    return QStringLiteral("Отзывы отправлены: %1.");
}
// %1 and %2 are counts; %3 takes the notSentLine entries already joined by line breaks.
inline QString someNotSentText()
{
    return QStringLiteral("Отправлено: %1, не отправлено: %2.\n\nНе получили отзыв:\n%3");
}
inline QString notSentLine()
{
    return QStringLiteral("• %1, раздел «%2»: %3");
}
// Opens with an empty line because it is appended to allSentText or someNotSentText in the same
// box.
inline QString storeNotSavedText()
{
    return QStringLiteral("\n\nНе удалось записать в хранилище отзывов, что отправлено: %1. При следующей "
                          "отправке эти отзывы будут отправлены ещё раз.");
}
inline QString pdfTitle()
{
    return QStringLiteral("Отзыв в PDF");
}
inline QString pdfFilter()
{
    return QStringLiteral("PDF (*.pdf)");
}
inline QString pdfNotWrittenText()
{
    return QStringLiteral("Файл «%1» не записан: нет доступа к папке, нет места на диске или ответы "
                          "ученика не читаются.");
}
inline QString pdfWrittenStatus()
{
    return QStringLiteral("Отзыв для «%1» записан в PDF: %2");
}

} // namespace ReviewTexts
