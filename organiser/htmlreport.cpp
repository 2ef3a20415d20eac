/*
 * Builds the HTML page piece by piece: helpers at the top turn plain text and documents into
 * markup, and PageWriter sends the pieces to an OutputFile. Anchors are named first, because the
 * overview links to the learners' blocks; then come the answers by learner, the answers by case
 * and the notes. Both passes over the answers share cached texts of the questions and mentors'
 * answers, while learners' documents are read again in each. Helpers take either plain text, which
 * they escape, or ready HTML, which they insert as it is, so the two must not be mixed up.
 */
#include "htmlreport.h"

#include "boundedfile.h"
#include "console.h"
#include "fileutils.h"
#include "htmltext.h"
#include "outputfile.h"
#include "recordcheck.h"
#include "reviewreport.h"
#include "safehtml.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

QString const pageTitle = QStringLiteral("Отчёт об обучении");
QString const madeAt = QStringLiteral("Составлен %1.");
QString const overviewHeading = QStringLiteral("Сводка");
QString const answersHeading = QStringLiteral("Ответы");
QString const notesHeading = QStringLiteral("Замечания");
QString const learnerHeading = QStringLiteral("%1 — %2");
QString const learnerSummary
    = QStringLiteral("Введено ответов: %1 из %2, черновиков: %3, последнее изменение: %4.");
QString const learnerAnswer = QStringLiteral("Ответ ученика");
QString const interimAnswer = QStringLiteral("Ответ ученика (черновик, ещё не введён)");
QString const mentorAnswer = QStringLiteral("Ответ наставника");
QString const questionLabel = QStringLiteral("Вопрос");
QString const byCaseHeading = QStringLiteral("По кейсам");
QString const caseHeading = QStringLiteral("%1 — %2");
QString const answersOfLearners = QStringLiteral("Ответы учеников");
QString const noLearnerAnswered = QStringLiteral("Никто из учеников ещё не начинал этот раздел.");
QString const toCase = QStringLiteral("все ответы на этот кейс");
QString const noAnswer = QStringLiteral("Ответа нет.");
QString const noGroup = QStringLiteral("без группы");
QString const unnamedCase = QStringLiteral("Кейс без названия");
QString const outsideHeading = QStringLiteral("Ответы на кейсы, которых больше нет в разделе (не учтены)");
QString const outsideCase = QStringLiteral("Кейс %1");
QString const documentLeadsOut = QStringLiteral("(документ ведёт за пределы своей папки и не прочитан)");
QString const documentUnreadable = QStringLiteral("(документ не прочитан: %1)");
QString const documentEmpty = QStringLiteral("(документ пуст)");
QString const documentShared = QStringLiteral("(ответ не показан и не учтён: его документ «%1» в файле "
                                              "решения назван и для другого ответа, и чей в нём "
                                              "текст, не узнать)");
QString const documentIsSolutionFile
    = QStringLiteral("(ответ не показан и не учтён: документом он называет сам файл решения)");
// The order here must match the cells writeOverview puts in a row: seven of its own, then those of
// reviewFields under the headings of reviewColumns.
QStringList const overviewColumns = QStringList { QStringLiteral("Группа"), QStringLiteral("Пользователь"),
    QStringLiteral("Раздел"), QStringLiteral("Состояние"), QStringLiteral("Введено"),
    QStringLiteral("Черновиков"), QStringLiteral("Последнее изменение") }
    + reviewColumns();
QString const reviewHeading = QStringLiteral("Отзыв наставника");
QString const reviewHeadingWithVerdict = QStringLiteral("Отзыв наставника: %1");
QString const reviewedBy = QStringLiteral("%1, %2");

// The class names are those written into the markup below, so renaming one means changing both
// places. In print, each learner's block and each case of the second part starts a new page, and
// the links between them are hidden.
QString const style = QStringLiteral(
    "body { font-family: 'Times New Roman', serif; font-size: 12pt; margin: 2em; color: #000; }\n"
    "h1, h2, h3, h4 { font-family: 'Segoe UI', sans-serif; }\n"
    "table.overview { border-collapse: collapse; margin-bottom: 2em; }\n"
    "table.overview th, table.overview td { border: 1px solid #888; padding: 3px 8px; text-align: left; }\n"
    "table.overview th { background: lavender; }\n"
    "td.number { text-align: right; }\n"
    "div.learner { margin-top: 2em; }\n"
    "div.case { margin: 1em 0 1.5em 1em; page-break-inside: avoid; }\n"
    "div.text { margin-left: 1em; }\n"
    "p.missing { color: #666; font-style: italic; }\n"
    "div.bycase { margin-top: 2em; }\n"
    "div.bycase div.learnerAnswer { margin: 0.5em 0 1em 1em; }\n"
    "p.links { font-size: 10pt; }\n"
    "@media print { div.learner, div.bycase { page-break-before: always; } p.links { display: none; } }\n");

// Replaces <, >, & and the double quote, so the result fits both element text and a double-quoted
// attribute.
QString escaped(QString const& text)
{
    return text.toHtmlEscaped();
}

// Plain text as paragraphs, every character escaped. Joined once: "+=" of a built string reserves
// exactly what it needs, which makes a loop of them quadratic.
QString paragraphs(QString const& text)
{
    // Blank lines separate nothing of their own and are dropped: "a", an empty line and "b" become
    // two paragraphs, not three.
    QStringList html;
    for (QString const& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            html << QStringLiteral("<p>") + escaped(line) + QStringLiteral("</p>");
    return html.join(QString());
}

// Takes plain text and escapes it, so callers pass file names and error texts raw; the result is
// markup and must not be escaped again.
QString missing(QString const& text)
{
    return QStringLiteral("<p class=\"missing\">") + escaped(text) + QStringLiteral("</p>");
}

// Reads the HTML of the document `name` in `folder` into `html`; false, with the line saying why
// in `missingLine`, when it cannot be read.
bool readDocumentHtml(QString const& folder, QString const& name, QString& html, QString& missingLine)
{
    QString const path = pathInside(QDir(folder), name);
    if (path.isNull()) {
        missingLine = missing(documentLeadsOut);
        return false;
    }
    QString problem;
    QByteArray const bytes = readFileForCheck(path, MaxDocumentFileSize, problem);
    // Null alone means failure. An empty but non-null array goes on to be decoded, and the callers
    // then report the document as empty rather than unreadable.
    if (bytes.isNull()) {
        missingLine = missing(documentUnreadable.arg(problem));
        return false;
    }
    html = decodeHtml(bytes);
    return true;
}

// The text of the document `name` in `folder`, as paragraphs, or a line saying why there is none.
QString documentText(QString const& folder, QString const& name)
{
    QString html;
    QString missingLine;
    if (!readDocumentHtml(folder, name, html, missingLine))
        return missingLine;
    // The learner's formatting is dropped here: the document is reduced to its text, which
    // paragraphs then escapes, unlike the section's own documents in formattedDocument.
    QString const text = plainTextOfHtml(html);
    return text.isEmpty() ? missing(documentEmpty) : paragraphs(text);
}

// A section's document (question, mentor's answer) with its formatting, sanitized; a line saying
// why there is none otherwise.
QString formattedDocument(QString const& folder, QString const& name)
{
    QString html;
    QString missingLine;
    if (!readDocumentHtml(folder, name, html, missingLine))
        return missingLine;
    // Emptiness is judged by the plain text, so HTML that yields no text gets the "empty" line
    // instead of a blank block.
    return plainTextOfHtml(html).isEmpty() ? missing(documentEmpty) : sanitizedHtml(html);
}

// Escapes its text, so markup cannot go through it; that is why writeOverview wraps the learner's
// link in its own <td>. `number` aligns the cell to the right.
QString cell(QString const& text, bool number = false)
{
    return (number ? QStringLiteral("<td class=\"number\">") : QStringLiteral("<td>")) + escaped(text)
        + QStringLiteral("</td>");
}

// Writes one page from one report. It keeps references to the report and the file, so both must
// outlive it, and the file must be open before write() is called.
class PageWriter {
public:
    PageWriter(Report const& report, OutputFile& file)
        : m_report(report)
        , m_file(file)
    {
    }

    void write()
    {
        m_file.write(
            QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
            + escaped(pageTitle) + QStringLiteral("</title>\n<style>\n") + style
            + QStringLiteral("</style>\n</head>\n<body>\n<h1>") + escaped(pageTitle)
            + QStringLiteral("</h1>\n<p>")
            + escaped(madeAt.arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))))
            + QStringLiteral("</p>\n"));
        // Must come before the other parts: learnerLink and writeLearner look anchors up by
        // value(), which gives an empty string for a work not yet named.
        nameAnchors();
        writeOverview();
        writeAnswers();
        writeByCase();
        writeNotes();
        m_file.write(QStringLiteral("</body>\n</html>\n"));
    }

private:
    // Each learner's work on a section gets an anchor, in the order of the rows, for the links.
    void nameAnchors()
    {
        // The number is taken before the insertion, so the first work becomes "learner-1", the
        // next new one "learner-2". Rows sharing one work share its anchor, which keeps the ids on
        // the page unique.
        for (ReportRow const& row : m_report.rows)
            if (row.work != nullptr && !m_anchors.contains(row.work))
                m_anchors.insert(row.work, QStringLiteral("learner-%1").arg(m_anchors.size() + 1));
    }

    QString learnerLink(ReportRow const& row) const
    {
        // A row without work gets no block among the answers, so a link would lead nowhere.
        if (row.work == nullptr)
            return escaped(row.userName);
        return QStringLiteral("<a href=\"#") + m_anchors.value(row.work) + QStringLiteral("\">")
            + escaped(row.userName) + QStringLiteral("</a>");
    }

    static QString caseAnchor(int sectionIndex, int caseIndex)
    {
        // Indexes count from 0 and the anchor from 1: section 0, case 2 gives "case-1-3". The link
        // in writeCase and the id in writeByCase both come from here and so agree.
        return QStringLiteral("case-%1-%2").arg(sectionIndex + 1).arg(caseIndex + 1);
    }

    void writeOverview()
    {
        QString html = QStringLiteral("<h2>") + escaped(overviewHeading)
            + QStringLiteral("</h2>\n<table class=\"overview\">\n<thead><tr>");
        for (QString const& column : overviewColumns)
            html += QStringLiteral("<th>") + escaped(column) + QStringLiteral("</th>");
        m_file.write(html + QStringLiteral("</tr></thead>\n<tbody>\n"));
        for (ReportRow const& row : m_report.rows)
            m_file.write(QStringLiteral("<tr>") + cell(row.groupName.isEmpty() ? noGroup : row.groupName)
                + QStringLiteral("<td>") + learnerLink(row) + QStringLiteral("</td>")
                + cell(m_report.sections.at(row.sectionIndex).name) + cell(stateOf(row))
                + cell(QStringLiteral("%1 из %2").arg(row.entered).arg(row.cases), true)
                + cell(QString::number(row.interim), true) + cell(lastChangeOf(row)) + reviewCells(row)
                + QStringLiteral("</tr>\n"));
        m_file.write(QStringLiteral("</tbody>\n</table>\n"));
    }

    static QString reviewCells(ReportRow const& row)
    {
        QString html;
        // One cell per value, with no check against the headings: a field added to reviewFields
        // needs its column in reviewColumns, or the table shifts.
        for (QString const& value : reviewFields(row))
            html += cell(value, true);
        return html;
    }

    void writeAnswers()
    {
        m_file.write(QStringLiteral("<h2>") + escaped(answersHeading) + QStringLiteral("</h2>\n"));
        // A learner in two groups has two rows but one set of answers.
        QSet<LearnerWork const*> written;
        // The first row with a given work is the one written, so its summary and its reviews are
        // those shown for the learner.
        for (ReportRow const& row : m_report.rows) {
            if (row.work == nullptr || written.contains(row.work))
                continue;
            written.insert(row.work);
            writeLearner(row);
        }
    }

    void writeLearner(ReportRow const& row)
    {
        Section const& section = m_report.sections.at(row.sectionIndex);
        LearnerWork const& work = *row.work;
        // The two-argument arg() fills both places in one pass, so a user name containing "%2"
        // stays as it is. In the chained calls of the summary the numbers come first and hold no
        // percent sign, which leaves the free text for last.
        m_file.write(QStringLiteral("<div class=\"learner\" id=\"") + m_anchors.value(row.work)
            + QStringLiteral("\">\n<h3>") + escaped(learnerHeading.arg(row.userName, section.name))
            + QStringLiteral("</h3>\n<p>")
            + escaped(learnerSummary.arg(row.entered).arg(row.cases).arg(row.interim).arg(lastChangeOf(row)))
            + QStringLiteral("</p>\n"));
        for (int i = 0; i < section.cases.size(); ++i) {
            Case const& c = section.cases.at(i);
            // The case's index goes into the anchor, so this loop and the one in writeByCase must
            // walk section.cases in the same order.
            writeCase(caseName(c), c.id, work, work.answerTo(c.id), mentorText(section, c),
                row.reviews.value(c.id), questionText(section, c), caseAnchor(row.sectionIndex, i));
        }
        // These answers have no case in the section to take a question or a mentor's answer from,
        // so they are headed by the case id and written without question, review or link.
        QList<Answer> const outside = answersOutside(work, section);
        if (!outside.isEmpty()) {
            m_file.write(QStringLiteral("<h4>") + escaped(outsideHeading) + QStringLiteral("</h4>\n"));
            for (Answer const& answer : outside)
                writeCase(outsideCase.arg(answer.caseId.toString()), answer.caseId, work, answer, QString());
        }
        m_file.write(QStringLiteral("</div>\n"));
    }

    // A name of spaces alone counts as missing too; a real name is returned untrimmed.
    static QString caseName(Case const& c) { return c.name.trimmed().isEmpty() ? unnamedCase : c.name; }

    // The label is escaped but `html` is inserted as it stands, so callers must pass finished
    // markup.
    static QString labelled(QString const& label, QString const& html)
    {
        return QStringLiteral("<p><b>") + escaped(label) + QStringLiteral("</b></p>\n<div class=\"text\">")
            + html + QStringLiteral("</div>\n");
    }

    static QString learnerAnswerHtml(LearnerWork const& work, QUuid const& caseId, Answer const& answer)
    {
        // The draft label needs an answer that is valid and not final; a missing answer keeps the
        // ordinary label above the line giving the reason. That reason is looked up by the
        // separate `caseId`, since an answer that is not valid cannot be relied on to name its
        // case.
        return labelled(answer.isFinal() || !answer.isValid() ? learnerAnswer : interimAnswer,
            answer.isValid() ? documentText(work.documentFolder(answer.caseId), answer.fileName)
                             : missing(withoutAnswer(work, caseId)));
    }

    // A null `question` or `mentor` leaves its block out altogether, and an empty `byCaseAnchor`
    // leaves out the link. An empty but non-null text would still get its heading.
    void writeCase(QString const& name, QUuid const& caseId, LearnerWork const& work, Answer const& answer,
        QString const& mentor, FeedbackEntry const& review = FeedbackEntry(),
        QString const& question = QString(), QString const& byCaseAnchor = QString())
    {
        QString html
            = QStringLiteral("<div class=\"case\">\n<h4>") + escaped(name) + QStringLiteral("</h4>\n");
        if (!byCaseAnchor.isEmpty())
            html += QStringLiteral("<p class=\"links\"><a href=\"#") + byCaseAnchor + QStringLiteral("\">")
                + escaped(toCase) + QStringLiteral("</a></p>\n");
        if (!question.isNull())
            html += labelled(questionLabel, question);
        html += learnerAnswerHtml(work, caseId, answer) + reviewHtml(review);
        if (!mentor.isNull())
            html += labelled(mentorAnswer, mentor);
        m_file.write(html + QStringLiteral("</div>\n"));
    }

    // Every case of every section with its question, the mentor's answer and each learner's answer.
    void writeByCase()
    {
        m_file.write(QStringLiteral("<h2>") + escaped(byCaseHeading) + QStringLiteral("</h2>\n"));
        for (int s = 0; s < m_report.sections.size(); ++s) {
            Section const& section = m_report.sections.at(s);
            // Who started a section does not depend on the case, so the list is made once and used
            // for all its cases.
            QList<ReportRow const*> const learners = learnersOf(s);
            for (int i = 0; i < section.cases.size(); ++i) {
                Case const& c = section.cases.at(i);
                // This id is the target of the "all answers" links in the learners' blocks. Both
                // names are filled in together, so a percent sign with a digit in a section's name
                // is left alone.
                QString html = QStringLiteral("<div class=\"bycase\" id=\"") + caseAnchor(s, i)
                    + QStringLiteral("\">\n<h3>") + escaped(caseHeading.arg(section.name, caseName(c)))
                    + QStringLiteral("</h3>\n") + labelled(questionLabel, questionText(section, c))
                    + labelled(mentorAnswer, mentorText(section, c)) + QStringLiteral("<h4>")
                    + escaped(answersOfLearners) + QStringLiteral("</h4>\n");
                if (learners.isEmpty())
                    html += missing(noLearnerAnswered);
                // The heading part goes out before the learners' answers, so that what is held in
                // memory at a time is one learner's answer, not the whole case.
                m_file.write(html);
                // An answer at a time: the documents are read only while the page is written.
                for (ReportRow const* row : learners)
                    m_file.write(QStringLiteral("<div class=\"learnerAnswer\"><p><b>") + learnerLink(*row)
                        + QStringLiteral("</b></p>\n")
                        + learnerAnswerHtml(*row->work, c.id, row->work->answerTo(c.id))
                        + reviewHtml(row->reviews.value(c.id)) + QStringLiteral("</div>\n"));
                m_file.write(QStringLiteral("</div>\n"));
            }
        }
    }

    // The rows of the learners who started the section, each learner's work once.
    QList<ReportRow const*> learnersOf(int sectionIndex) const
    {
        // The pointers lead into m_report.rows, so they hold only while the report stays
        // unchanged. For a learner in two groups the first row is taken, as in writeAnswers, so
        // both parts show the same reviews.
        QList<ReportRow const*> rows;
        QSet<LearnerWork const*> seen;
        for (ReportRow const& row : m_report.rows)
            if (row.sectionIndex == sectionIndex && row.work != nullptr && !seen.contains(row.work)) {
                seen.insert(row.work);
                rows.append(&row);
            }
        return rows;
    }

    // An ISO time of the files as the page shows times; as written when it does not read.
    static QString shownTime(QString const& isoTime)
    {
        // A time with an offset is moved to the local zone: 09:30:00Z shows as 12:30 on a machine
        // at UTC+3. Text that does not parse is returned unchanged and escaped by the caller.
        QDateTime const time = QDateTime::fromString(isoTime, Qt::ISODate);
        return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : isoTime;
    }

    // The organiser's review under the answer it is about; nothing for an answer without one.
    static QString reviewHtml(FeedbackEntry const& review)
    {
        // A lookup for a case without a review gives a default entry, and the validity of its
        // answer is what tells the two apart.
        if (!review.answer.isValid())
            return QString();
        // An empty verdict text selects the heading without a verdict, which avoids a colon with
        // nothing after it. The review's time appears only together with a reviewer's name.
        QString const verdict = verdictText(review.verdict);
        QString html = QStringLiteral("<p class=\"review\"><b>")
            + escaped(verdict.isEmpty() ? reviewHeading : reviewHeadingWithVerdict.arg(verdict))
            + QStringLiteral("</b>");
        if (!review.reviewerName.isEmpty())
            html += QStringLiteral(" (")
                + escaped(reviewedBy.arg(review.reviewerName, shownTime(review.time))) + QLatin1Char(')');
        return html + QStringLiteral("</p>\n<div class=\"text review\">") + paragraphs(review.comment)
            + QStringLiteral("</div>\n");
    }

    // Why the learner's answer to `caseId` is not shown: none was given, or it was left out.
    static QString withoutAnswer(LearnerWork const& work, QUuid const& caseId)
    {
        // A null pointer means that nothing was left out for this case. Otherwise the text depends
        // on why the document was refused, and missing() escapes the file name put into it.
        UntrustedAnswers const* const untrusted = work.untrustedFor(caseId);
        if (untrusted == nullptr)
            return noAnswer;
        if (untrusted->document.isSolutionFile)
            return documentIsSolutionFile;
        return documentShared.arg(untrusted->document.fileName);
    }

    // The mentor's answers are read once per case, however many learners answered it.
    QString mentorText(Section const& section, Case const& c)
    {
        // The section's path is part of the key because sections may use the same document names;
        // the line break keeps the two parts from running together, as "a" + "bc" and "ab" + "c"
        // would. A line saying why a document was not read is cached like any text, so it is not
        // tried again for this page.
        QString const key = section.filePath + QLatin1Char('\n') + c.answerFileName;
        if (!m_mentorTexts.contains(key))
            m_mentorTexts.insert(key, formattedDocument(section.dir().absolutePath(), c.answerFileName));
        return m_mentorTexts.value(key);
    }

    // The same for the questions.
    QString questionText(Section const& section, Case const& c)
    {
        // Questions have a cache of their own, filled by whichever part of the page asks first,
        // usually a learner's block before the list by case.
        QString const key = section.filePath + QLatin1Char('\n') + c.questionFileName;
        if (!m_questionTexts.contains(key))
            m_questionTexts.insert(key, formattedDocument(section.dir().absolutePath(), c.questionFileName));
        return m_questionTexts.value(key);
    }

    void writeNotes()
    {
        // Without notes the heading is left out as well.
        if (m_report.notes.isEmpty())
            return;
        m_file.write(QStringLiteral("<h2>") + escaped(notesHeading) + QStringLiteral("</h2>\n<ul>\n"));
        // A note at a time: one string of them all would grow quadratically (see paragraphs).
        for (Note const& note : m_report.notes)
            m_file.write(QStringLiteral("<li>") + escaped(shownPath(note.filePath, m_report.trainingFolder))
                + QStringLiteral(": ") + escaped(note.text) + QStringLiteral("</li>\n"));
        m_file.write(QStringLiteral("</ul>\n"));
    }

    Report const& m_report;
    OutputFile& m_file;
    QHash<QString, QString> m_mentorTexts;
    QHash<QString, QString> m_questionTexts;
    // Keyed by the address of the work, not by the learner's name, so two learners of the same
    // name get separate anchors.
    QHash<LearnerWork const*, QString> m_anchors;
};

} // namespace

bool writeHtmlReport(Report const& report, QString const& path)
{
    OutputFile file(path);
    if (!file.open())
        return false;
    // The page is written in full before commit, whose result is what the caller gets as success
    // or failure.
    PageWriter(report, file).write();
    return file.commit();
}
