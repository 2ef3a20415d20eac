/*
 * Builds a printable text document from a learner's answers to a section and writes such a
 * document out as a PDF. fillAnswersDocument moves one cursor from the title through the cases,
 * and the helpers add blocks at that cursor, so the order of calls is the order on paper.
 * makeAnswersDocument gives a new document its folder and font before filling it. A text that
 * comes back empty becomes a line saying it is missing, and the rest is still printed.
 */
#include "answersdocument.h"

#include "folderdocument.h"
#include "htmlfile.h"
#include "savefile.h"
#include "section.h"
#include "solution.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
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
QString const feedbackHeading = QStringLiteral("Отзыв наставника");
QString const reviewerLine = QStringLiteral("Наставник: %1");

// Left, top, right and bottom, in the millimetres that writeAnswersPdf states: of A4's 210 by 297
// they leave 175 by 267.
QMarginsF const pageMargins(20, 15, 15, 15);

qreal const titlePoints = 18;
qreal const casePoints = 15;
qreal const headingPoints = 12;

void addHeading(QTextCursor& cursor, QString const& text, qreal points, bool centred, bool newPage)
{
    QTextBlockFormat block;
    block.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    // The margins grow with the text: a 15 point heading gets 12 above and 6 below, a 12 point one
    // 9.6 and 4.8.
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

void addLine(QTextCursor& cursor, QString const& text, bool italic = false, bool bold = false)
{
    QTextCharFormat character;
    character.setFontItalic(italic);
    if (bold)
        character.setFontWeight(QFont::Bold);
    // The fresh block format matters: insertBlock without one carries on the format of the block
    // before, so a heading's margins and page break would pass to this line.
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
    // The sizes are cleared in a scratch document because clearFontSizes works on a whole document
    // and would strip the printed headings too. The fragment holds its own copy, so the scratch
    // document may go when the function ends.
    QTextDocument answer;
    answer.setHtml(html);
    clearFontSizes(&answer);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertFragment(QTextDocumentFragment(&answer));
}

// The mentor's verdict and comment, as plain paragraphs, and who wrote it.
void addFeedback(QTextCursor& cursor, FeedbackEntry const& entry)
{
    addHeading(cursor, feedbackHeading, headingPoints, false, false);
    if (entry.verdict != Verdict::None)
        addLine(cursor, verdictText(entry.verdict), false, true);
    // Empty parts are kept: "a\n\nb" gives three paragraphs, the middle one blank, and an empty
    // comment gives one blank line.
    for (QString const& paragraph : entry.comment.split(QLatin1Char('\n')))
        addLine(cursor, paragraph);
    if (!entry.reviewerName.isEmpty())
        addLine(cursor, reviewerLine.arg(entry.reviewerName), true);
}

// Gives the first entry with the answer's case id, or null; an answer that is not final gets null
// at once. The pointer leads into the caller's list and must not outlive it.
FeedbackEntry const* feedbackOn(QList<FeedbackEntry> const& feedback, Answer const& answer)
{
    if (!answer.isFinal())
        return nullptr;
    for (FeedbackEntry const& entry : feedback)
        if (entry.answer.caseId == answer.caseId)
            return &entry;
    return nullptr;
}

// A PDF ends with its trailer; one cut short by the writer has none.
bool isWholePdf(QByteArray const& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

} // namespace

void fillAnswersDocument(QTextDocument* document, AnswersContent const& content)
{
    Section const& section = content.section;
    Solution const& solution = content.solution;
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat title;
    title.setAlignment(Qt::AlignHCenter);
    QTextCharFormat titleCharacter;
    titleCharacter.setFontWeight(QFont::Bold);
    titleCharacter.setFontPointSize(titlePoints);
    // A cleared document still holds one empty block. The title takes that one, since inserting a
    // block would leave a blank line above it.
    cursor.setBlockFormat(title);
    cursor.setBlockCharFormat(titleCharacter);
    cursor.insertText(section.name, titleCharacter);
    addLine(cursor, learnerLine.arg(content.userName));
    addLine(cursor, dateLine.arg(content.date.toString(QStringLiteral("dd.MM.yyyy"))));

    int number = 1;
    for (Case const& c : section.cases) {
        // The number is filled in first and the name last, so a percent sign in a case name is not
        // taken for a placeholder. Case 1 stays on the title's page; each later case starts a new
        // one.
        addHeading(cursor, caseHeading.arg(number).arg(c.name), casePoints, false, number > 1);
        ++number;
        addHeading(cursor, questionHeading, headingPoints, false, false);
        addText(cursor, readHTML(section.dir(), c.questionFileName), missingQuestion);
        addHeading(cursor, answerHeading, headingPoints, false, false);
        // Without a valid solution a default Answer is used. When the answer is not valid no file
        // is read, and the empty text makes addAnswer print the missing line.
        Answer const answer = solution.isValid() ? solution.answer(c) : Answer();
        QString const answerText
            = answer.isValid() ? readHTML(content.documents, answer.fileName) : QString();
        addAnswer(cursor, answerText, missingAnswer);
        if (FeedbackEntry const* const entry = feedbackOn(content.feedback, answer))
            addFeedback(cursor, *entry);
        addHeading(cursor, mentorHeading, headingPoints, false, false);
        addText(cursor, readHTML(section.dir(), c.answerFileName), missingMentorAnswer);
    }
}

std::unique_ptr<QTextDocument> makeAnswersDocument(AnswersContent const& content)
{
    // The case documents may name pictures and style sheets of the section folder, no others.
    auto document = std::make_unique<FolderDocument>();
    document->setFolder(content.section.dir());
    document->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    fillAnswersDocument(document.get(), content);
    return document;
}

bool writeAnswersPdf(QTextDocument* document, QString const& path, QString const& title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is closed and checked, so that its
        // output is complete. print returns nothing, which is why success is judged by the bytes.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Praxel"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(pageMargins, QPageLayout::Millimeter);
        document->print(&writer);
    }
    buffer.close();
    // Through a temporary file beside the target and a rename: no partial PDF at the path.
    return isWholePdf(buffer.data()) && saveWhole(path, buffer.data());
}

void clearFontSizes(QTextDocument* document)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // setCharFormat replaces the whole format, so it gets a copy of the fragment's own
            // without the two sizes; bold, italics and colours stay.
            format.clearProperty(QTextFormat::FontPointSize);
            format.clearProperty(QTextFormat::FontPixelSize);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
        // The block has a character format of its own. An empty paragraph has no fragments, so
        // there a size can sit only here.
        QTextCharFormat format = block.charFormat();
        format.clearProperty(QTextFormat::FontPointSize);
        format.clearProperty(QTextFormat::FontPixelSize);
        QTextCursor(block).setBlockCharFormat(format);
    }
}
