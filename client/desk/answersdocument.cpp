/*
 * Writes a section and the learner's answers into a text document with one cursor that moves on as
 * it inserts, so the order of the calls is the order on paper. The title goes into the block an
 * emptied document already has; each later heading, line or text opens a new block with formats of
 * its own. The texts of a case are read from files, the answer through the solution and the other
 * two from the section's folder.
 */
#include "answersdocument.h"

#include "htmlfile.h"
#include "section.h"
#include "solution.h"
#include "textsize.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

QString const learnerLine = QStringLiteral("Слушатель: %1");
QString const dateLine = QStringLiteral("Дата: %1");
QString const caseHeading = QStringLiteral("%1. Кейс \"%2\"");
QString const questionHeading = QStringLiteral("Вопрос");
QString const answerHeading = QStringLiteral("Ваш ответ");
QString const mentorHeading = QStringLiteral("Ответ наставника");
QString const missingQuestion = QStringLiteral("Текст вопроса не найден.");
QString const missingAnswer = QStringLiteral("Текст вашего ответа не найден.");
QString const missingMentorAnswer = QStringLiteral("Текст ответа наставника не найден.");

qreal const titlePoints = 18;
qreal const casePoints = 15;
qreal const headingPoints = 12;

void addHeading(QTextCursor& cursor, QString const& text, qreal points, bool centred, bool newPage)
{
    QTextBlockFormat block;
    block.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    // Margins grow with the heading: 15 points give 12 above and 6 below, 12 points give 9.6 and
    // 4.8.
    block.setTopMargin(points * 0.8);
    block.setBottomMargin(points * 0.4);
    if (newPage)
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCharFormat character;
    character.setFontWeight(QFont::Bold);
    character.setFontPointSize(points);
    cursor.insertBlock(block, character);
    cursor.insertText(text, character);
}

void addLine(QTextCursor& cursor, QString const& text, bool italic = false)
{
    QTextCharFormat character;
    character.setFontItalic(italic);
    // Plain formats are passed because insertBlock() without arguments would carry on the
    // alignment, margins and page break of the heading before it.
    cursor.insertBlock(QTextBlockFormat(), character);
    cursor.insertText(text, character);
}

// The document's text in a block of its own, or the line that says it is missing.
void addText(QTextCursor& cursor, QString const& html, QString const& missing)
{
    if (html.isEmpty()) {
        addLine(cursor, missing, true);
        return;
    }
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertFragment(QTextDocumentFragment::fromHtml(html));
}

// The learner's answer states the size of the editor it was typed in; printed, it takes the
// document's own, as the case texts do.
void addAnswer(QTextCursor& cursor, QString const& html, QString const& missing)
{
    if (html.isEmpty()) {
        addLine(cursor, missing, true);
        return;
    }
    QTextDocument answer;
    answer.setHtml(html);
    TextSize::clearFontSizes(&answer);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The fragment holds its own copy of the content, so the temporary document may go at the end
    // of the function.
    cursor.insertFragment(QTextDocumentFragment(&answer));
}

} // namespace

void fillAnswersDocument(QTextDocument* document, Section const& section, Solution const& solution,
    QString const& userName, QDate const& date)
{
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat title;
    title.setAlignment(Qt::AlignHCenter);
    QTextCharFormat titleCharacter;
    titleCharacter.setFontWeight(QFont::Bold);
    titleCharacter.setFontPointSize(titlePoints);
    // Formats the existing first block; insertBlock() here would leave an empty line above the
    // title.
    cursor.setBlockFormat(title);
    cursor.setBlockCharFormat(titleCharacter);
    cursor.insertText(section.name, titleCharacter);
    addLine(cursor, learnerLine.arg(userName));
    addLine(cursor, dateLine.arg(date.toString(QStringLiteral("dd.MM.yyyy"))));

    int number = 1;
    for (Case const& c : section.cases) {
        // Case 2 named "X" gives '2. Кейс "X"'. The name is filled in last, so a "%1" inside it is
        // left alone. The first case stays on the title's page and later ones start a new page.
        addHeading(cursor, caseHeading.arg(number).arg(c.name), casePoints, false, number > 1);
        ++number;
        addHeading(cursor, questionHeading, headingPoints, false, false);
        addText(cursor, readHTML(section.dir(), c.questionFileName), missingQuestion);
        addHeading(cursor, answerHeading, headingPoints, false, false);
        Answer const answer = solution.isValid() ? solution.answer(c) : Answer();
        // Without a valid answer no file is read, and the empty text brings up the line for a
        // missing answer.
        QString const answerText = answer.isValid() ? readHTML(solution.dir(), answer.fileName) : QString();
        addAnswer(cursor, answerText, missingAnswer);
        addHeading(cursor, mentorHeading, headingPoints, false, false);
        addText(cursor, readHTML(section.dir(), c.answerFileName), missingMentorAnswer);
    }
}
