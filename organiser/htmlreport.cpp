#include "htmlreport.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "htmltext.h"
#include "outputfile.h"
#include "recordcheck.h"
#include "reviewreport.h"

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
QStringList const overviewColumns = QStringList { QStringLiteral("Группа"), QStringLiteral("Пользователь"),
    QStringLiteral("Раздел"), QStringLiteral("Состояние"), QStringLiteral("Введено"),
    QStringLiteral("Черновиков"), QStringLiteral("Последнее изменение") }
    + reviewColumns();
QString const reviewHeading = QStringLiteral("Отзыв наставника");
QString const reviewHeadingWithVerdict = QStringLiteral("Отзыв наставника: %1");
QString const reviewedBy = QStringLiteral("%1, %2");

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
    "@media print { div.learner { page-break-before: always; } }\n");

QString escaped(QString const& text)
{
    return text.toHtmlEscaped();
}

// Plain text as paragraphs, every character escaped. Joined once: "+=" of a built string reserves
// exactly what it needs, which makes a loop of them quadratic.
QString paragraphs(QString const& text)
{
    QStringList html;
    for (QString const& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            html << QStringLiteral("<p>") + escaped(line) + QStringLiteral("</p>");
    return html.join(QString());
}

QString missing(QString const& text)
{
    return QStringLiteral("<p class=\"missing\">") + escaped(text) + QStringLiteral("</p>");
}

// The text of the document `name` in `folder`, as paragraphs, or a line saying why there is none.
QString documentText(QString const& folder, QString const& name)
{
    QString const path = pathInside(QDir(folder), name);
    if (path.isNull())
        return missing(documentLeadsOut);
    QString problem;
    QByteArray const bytes = readFileForCheck(path, MaxDocumentFileSize, problem);
    if (bytes.isNull())
        return missing(documentUnreadable.arg(problem));
    QString const text = plainTextOfHtml(decodeHtml(bytes));
    return text.isEmpty() ? missing(documentEmpty) : paragraphs(text);
}

QString cell(QString const& text, bool number = false)
{
    return (number ? QStringLiteral("<td class=\"number\">") : QStringLiteral("<td>")) + escaped(text)
        + QStringLiteral("</td>");
}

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
        writeOverview();
        writeAnswers();
        writeNotes();
        m_file.write(QStringLiteral("</body>\n</html>\n"));
    }

private:
    void writeOverview()
    {
        QString html = QStringLiteral("<h2>") + escaped(overviewHeading)
            + QStringLiteral("</h2>\n<table class=\"overview\">\n<thead><tr>");
        for (QString const& column : overviewColumns)
            html += QStringLiteral("<th>") + escaped(column) + QStringLiteral("</th>");
        m_file.write(html + QStringLiteral("</tr></thead>\n<tbody>\n"));
        for (ReportRow const& row : m_report.rows)
            m_file.write(QStringLiteral("<tr>") + cell(row.groupName.isEmpty() ? noGroup : row.groupName)
                + cell(row.userName) + cell(m_report.sections.at(row.sectionIndex).name) + cell(stateOf(row))
                + cell(QStringLiteral("%1 из %2").arg(row.entered).arg(row.cases), true)
                + cell(QString::number(row.interim), true) + cell(lastChangeOf(row)) + reviewCells(row)
                + QStringLiteral("</tr>\n"));
        m_file.write(QStringLiteral("</tbody>\n</table>\n"));
    }

    static QString reviewCells(ReportRow const& row)
    {
        QString html;
        for (QString const& value : reviewFields(row))
            html += cell(value, true);
        return html;
    }

    void writeAnswers()
    {
        m_file.write(QStringLiteral("<h2>") + escaped(answersHeading) + QStringLiteral("</h2>\n"));
        // A learner in two groups has two rows but one set of answers.
        QSet<LearnerWork const*> written;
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
        m_file.write(QStringLiteral("<div class=\"learner\">\n<h3>")
            + escaped(learnerHeading.arg(row.userName, section.name)) + QStringLiteral("</h3>\n<p>")
            + escaped(learnerSummary.arg(row.entered).arg(row.cases).arg(row.interim).arg(lastChangeOf(row)))
            + QStringLiteral("</p>\n"));
        for (Case const& c : section.cases)
            writeCase(c.name.trimmed().isEmpty() ? unnamedCase : c.name, c.id, work, work.answerTo(c.id),
                mentorText(section, c), row.reviews.value(c.id));
        QList<Answer> const outside = answersOutside(work, section);
        if (!outside.isEmpty()) {
            m_file.write(QStringLiteral("<h4>") + escaped(outsideHeading) + QStringLiteral("</h4>\n"));
            for (Answer const& answer : outside)
                writeCase(outsideCase.arg(answer.caseId.toString()), answer.caseId, work, answer, QString());
        }
        m_file.write(QStringLiteral("</div>\n"));
    }

    void writeCase(QString const& name, QUuid const& caseId, LearnerWork const& work, Answer const& answer,
        QString const& mentor, FeedbackEntry const& review = FeedbackEntry())
    {
        QString html
            = QStringLiteral("<div class=\"case\">\n<h4>") + escaped(name) + QStringLiteral("</h4>\n");
        html += QStringLiteral("<p><b>")
            + escaped(answer.isFinal() || !answer.isValid() ? learnerAnswer : interimAnswer)
            + QStringLiteral("</b></p>\n<div class=\"text\">");
        html += answer.isValid() ? documentText(work.documentFolder(answer.caseId), answer.fileName)
                                 : missing(withoutAnswer(work, caseId));
        html += QStringLiteral("</div>\n") + reviewHtml(review);
        if (!mentor.isNull())
            html += QStringLiteral("<p><b>") + escaped(mentorAnswer)
                + QStringLiteral("</b></p>\n<div class=\"text\">") + mentor + QStringLiteral("</div>\n");
        m_file.write(html + QStringLiteral("</div>\n"));
    }

    // An ISO time of the files as the page shows times; as written when it does not read.
    static QString shownTime(QString const& isoTime)
    {
        QDateTime const time = QDateTime::fromString(isoTime, Qt::ISODate);
        return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : isoTime;
    }

    // The organiser's review under the answer it is about; nothing for an answer without one.
    static QString reviewHtml(FeedbackEntry const& review)
    {
        if (!review.answer.isValid())
            return QString();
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
        QString const key = section.filePath + QLatin1Char('\n') + c.answerFileName;
        if (!m_mentorTexts.contains(key))
            m_mentorTexts.insert(key, documentText(section.dir().absolutePath(), c.answerFileName));
        return m_mentorTexts.value(key);
    }

    void writeNotes()
    {
        if (m_report.notes.isEmpty())
            return;
        m_file.write(QStringLiteral("<h2>") + escaped(notesHeading) + QStringLiteral("</h2>\n<ul>\n"));
        // A note at a time: one string of them all would grow quadratically (see paragraphs).
        for (Note const& note : m_report.notes)
            m_file.write(QStringLiteral("<li>") + escaped(QDir::toNativeSeparators(note.filePath))
                + QStringLiteral(": ") + escaped(note.text) + QStringLiteral("</li>\n"));
        m_file.write(QStringLiteral("</ul>\n"));
    }

    Report const& m_report;
    OutputFile& m_file;
    QHash<QString, QString> m_mentorTexts;
};

} // namespace

bool writeHtmlReport(Report const& report, QString const& path)
{
    OutputFile file(path);
    if (!file.open())
        return false;
    PageWriter(report, file).write();
    return file.commit();
}
