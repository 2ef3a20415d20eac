#include "csvreport.h"

#include "outputfile.h"
#include "reviewreport.h"

#include <QStringList>

namespace {

// The review columns come last, so that a script reading the earlier ones by place still can.
QStringList const header = QStringList { QStringLiteral("Группа"), QStringLiteral("Пользователь"),
    QStringLiteral("Раздел"), QStringLiteral("Состояние"), QStringLiteral("Введено ответов"),
    QStringLiteral("Кейсов в разделе"), QStringLiteral("Черновиков"), QStringLiteral("Последнее изменение") }
    + reviewColumns();

QChar const separator = QLatin1Char(';');
QString const lineEnd = QStringLiteral("\r\n");

// Quoted when it holds a separator, a quote or a line end. A field that a spreadsheet would take
// for a formula gets a leading apostrophe: user names come from files every learner can write.
QString field(QString text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.at(0)))
        text.prepend(QLatin1Char('\''));
    if (text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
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

} // namespace

bool writeCsvReport(Report const& report, QString const& path)
{
    OutputFile file(path);
    if (!file.open())
        return false;
    file.writeBytes(QByteArray("\xef\xbb\xbf"));
    file.write(line(header));
    for (ReportRow const& row : report.rows)
        file.write(line(QStringList { row.groupName, row.userName, report.sections.at(row.sectionIndex).name,
                            stateOf(row), QString::number(row.entered), QString::number(row.cases),
                            QString::number(row.interim), lastChangeOf(row) }
            + reviewFields(row)));
    return file.commit();
}
