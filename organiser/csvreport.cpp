#include "csvreport.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "htmltext.h"
#include "outputfile.h"
#include "reviewreport.h"

#include <QDir>

#include <QStringList>

#include <algorithm>

namespace {

// The review columns come last, so that a script reading the earlier ones by place still can.
QStringList const header = QStringList { QStringLiteral("Группа"), QStringLiteral("Пользователь"),
    QStringLiteral("Раздел"), QStringLiteral("Состояние"), QStringLiteral("Введено ответов"),
    QStringLiteral("Кейсов в разделе"), QStringLiteral("Черновиков"), QStringLiteral("Последнее изменение") }
    + reviewColumns();

QChar const separator = QLatin1Char(';');
QString const caseColumn = QStringLiteral("Кейс %1");
QString const answerColumn = QStringLiteral("Ответ на кейс %1");
QString const draftMark = QStringLiteral("(черновик) ");
QString const lineEnd = QStringLiteral("\r\n");

// Quoted when it holds a separator (of either kind a spreadsheet may split on), a quote or a line end. A
// field that a spreadsheet would take for a formula gets a leading apostrophe: user names come from files
// every learner can write.
QString field(QString text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.at(0)))
        text.prepend(QLatin1Char('\''));
    if (std::any_of(
            text.cbegin(), text.cend(), [](QChar c) { return QStringLiteral(";,\t\"\n\r").contains(c); }))
        return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    return text;
}

QString line(QStringList const& fields)
{
    QStringList quoted;
    for (QString const& text : fields)
        quoted.append(field(text));
    return quoted.join(separator) + lineEnd;
}

int mostCases(Report const& report)
{
    int most = 0;
    for (Section const& section : report.sections)
        most = std::max(most, int(section.cases.size()));
    return most;
}

// The learner's answer as plain text, empty when there is none or its document does not read.
QString answerText(LearnerWork const& work, Answer const& answer)
{
    if (!answer.isValid())
        return QString();
    QByteArray const bytes
        = readFileInside(QDir(work.documentFolder(answer.caseId)), answer.fileName, MaxDocumentFileSize);
    QString const text = bytes.isNull() ? QString() : plainTextOfHtml(decodeHtml(bytes));
    return text.isEmpty() || answer.isFinal() ? text : draftMark + text;
}

QStringList answerFields(Report const& report, ReportRow const& row, int columns)
{
    QStringList fields;
    QList<Case> const& cases = report.sections.at(row.sectionIndex).cases;
    for (int i = 0; i < columns; ++i) {
        bool const has = i < cases.size();
        fields << (has ? cases.at(i).name : QString())
               << (has && row.work != nullptr ? answerText(*row.work, row.work->answerTo(cases.at(i).id))
                                              : QString());
    }
    return fields;
}

} // namespace

bool writeCsvReport(Report const& report, QString const& path, bool withAnswers)
{
    OutputFile file(path);
    if (!file.open())
        return false;
    int const answerColumns = withAnswers ? mostCases(report) : 0;
    QStringList columns = header;
    for (int i = 1; i <= answerColumns; ++i)
        columns << caseColumn.arg(i) << answerColumn.arg(i);
    file.writeBytes(QByteArray("\xef\xbb\xbf"));
    file.write(line(columns));
    for (ReportRow const& row : report.rows)
        file.write(line(QStringList { row.groupName, row.userName, report.sections.at(row.sectionIndex).name,
                            stateOf(row), QString::number(row.entered), QString::number(row.cases),
                            QString::number(row.interim), lastChangeOf(row) }
            + reviewFields(row) + answerFields(report, row, answerColumns)));
    return file.commit();
}
