/*
 * Puts together the progress report: opens the training folder, gathers solutions from the shared
 * folder and the extra folders into one table, builds the report from it, adds the mentors'
 * reviews, prints the result and writes the CSV and HTML files asked for. Problems met while
 * gathering become notes and do not stop the report; only a missing training folder does. The
 * order matters: the reviews go into rows that buildReport has made, and the notes must be
 * complete before they are printed, since a single note changes the exit status.
 */
#include "reportcommand.h"

#include "console.h"
#include "csvreport.h"
#include "htmlreport.h"
#include "progresstable.h"
#include "report.h"
#include "reviewreport.h"
#include "reviewstore.h"
#include "training.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

QString const noTrainingFolder = QStringLiteral("Папка обучения не найдена: %1");
QString const settingsUnreadable = QStringLiteral("настройки не читаются: %1");
QString const noSections = QStringLiteral("не найдено ни одного раздела в папке разделов %1");
QString const noSolutionsFolder = QStringLiteral("папка для ответов \"solutionsPath\" не указана или её нет");
QString const heading = QStringLiteral("Успехи учеников (обучение в папке %1)");
QString const groupHeading = QStringLiteral("Группа «%1»");
QString const noGroupHeading = QStringLiteral("Без группы");
QString const nobody = QStringLiteral("Ни одного ученика и ни одного решения не найдено.");
QString const notesHeading = QStringLiteral("Замечания:");
QString const noteLine = QStringLiteral("  %1: %2");
QString const enteredOf = QStringLiteral("%1 из %2");
QString const writeFailed = QStringLiteral("Не удалось записать файл %1");
QString const written = QStringLiteral("Записан файл %1");
// The order must match rowFields, because headings and values share one list of widths by index.
// The list is filled during static initialisation, so reviewColumns must not depend on a
// namespace-scope object of its own file, which might not be constructed yet.
QStringList const columns
    = QStringList { QStringLiteral("Пользователь"), QStringLiteral("Раздел"), QStringLiteral("Состояние"),
          QStringLiteral("Введено"), QStringLiteral("Черновиков"), QStringLiteral("Последнее изменение") }
    + reviewColumns();

// The row's sectionIndex must be a valid index into report.sections. With entered 3 and cases 5
// the fourth field reads "3 из 5".
QStringList rowFields(Report const& report, ReportRow const& row)
{
    return QStringList { row.userName, report.sections.at(row.sectionIndex).name, stateOf(row),
        enteredOf.arg(row.entered).arg(row.cases), QString::number(row.interim), lastChangeOf(row) }
    + reviewFields(row);
}

// Fills up every field but the last to its column width plus a gap of two: with a width of 5, "ab"
// takes 7 characters. `widths` therefore needs an entry for each field before the last.
QString padded(QStringList const& fields, QList<int> const& widths)
{
    QString line = QStringLiteral("  ");
    for (int i = 0; i < fields.size(); ++i)
        line += i + 1 < fields.size() ? fields.at(i).leftJustified(widths.at(i) + 2) : fields.at(i);
    // An empty last field would otherwise leave the padding of the field before it at the end of
    // the line.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

void printTable(Report const& report)
{
    if (report.rows.isEmpty()) {
        printLine(nobody);
        return;
    }
    // The fields of every row are made once: the widths need them before the first line.
    QList<QStringList> fieldsOfRows;
    fieldsOfRows.reserve(report.rows.size());
    // The widths start from the headings, so a column never gets narrower than its title: a title
    // of 6 characters over values of 2 and 9 gives 9.
    QList<int> widths;
    for (QString const& column : columns)
        widths.append(column.size());
    for (ReportRow const& row : report.rows) {
        fieldsOfRows.append(rowFields(report, row));
        QStringList const& fields = fieldsOfRows.last();
        for (int i = 0; i < fields.size(); ++i)
            widths[i] = std::max(widths.at(i), int(fields.at(i).size()));
    }
    QString group;
    bool first = true;
    for (int r = 0; r < report.rows.size(); ++r) {
        ReportRow const& row = report.rows.at(r);
        // Without `first`, a table that begins with learners of no group would get no heading,
        // since their empty group name equals the initial `group`. Only neighbouring rows are
        // compared, so the rows of one group must stand together or its heading is printed again.
        if (first || row.groupName != group) {
            group = row.groupName;
            first = false;
            printLine(QString());
            printLine(group.isEmpty() ? noGroupHeading : groupHeading.arg(group));
            printLine(padded(columns, widths));
        }
        printLine(padded(fieldsOfRows.at(r), widths));
    }
}

void printNotes(QList<Note> const& notes, QString const& base)
{
    if (notes.isEmpty())
        return;
    printLine(QString());
    printLine(notesHeading);
    // Both texts go in with one arg() call, so a "%2" inside a path is not taken for a place
    // marker.
    for (Note const& note : notes)
        printLine(noteLine.arg(shownPath(note.filePath, base), note.text));
}

// An empty path means the file was not asked for and counts as success, so it does not spoil the
// exit status.
bool writeFile(std::function<bool(Report const&, QString const&)> const& writer, Report const& report,
    QString const& path)
{
    if (path.isEmpty())
        return true;
    bool const ok = writer(report, path);
    if (ok)
        printLine(written.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    else
        printError(writeFailed.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return ok;
}

} // namespace

int runReport(ReportOptions const& options)
{
    Training const training = Training::open(options.training);
    if (!QFileInfo(training.folder).isDir()) {
        printError(noTrainingFolder.arg(QDir::toNativeSeparators(training.folder)));
        return BadUsage;
    }
    QList<Note> trainingNotes;
    if (!training.settingsProblem.isNull())
        trainingNotes.append({ training.settingsPath, settingsUnreadable.arg(training.settingsProblem) });
    QList<Section> const sections = Section::findAll(training.sectionsFolder());
    if (sections.isEmpty())
        trainingNotes.append(
            { training.settingsPath, noSections.arg(QDir::toNativeSeparators(training.sectionsFolder())) });

    ProgressTable table;
    QString const shared = training.solutionsFolder();
    // A missing shared folder is worth a note only when no other folder was given to take
    // solutions from.
    if (!shared.isEmpty() && QFileInfo(shared).isDir())
        table.addFolder(shared);
    else if (options.from.isEmpty())
        trainingNotes.append({ training.settingsPath, noSolutionsFolder });
    for (QString const& folder : options.from)
        table.addFolder(QFileInfo(folder).absoluteFilePath());

    Report report = buildReport(sections, training.groupsFile(), table);
    report.trainingFolder = training.folder;
    ReviewStore store(options.reviewsFolder.isEmpty() ? ReviewStore::defaultFolder(training.folder)
                                                      : options.reviewsFolder);
    QString storeProblem;
    // A store that does not load costs a note, not the report: the progress of the learners is
    // still shown.
    if (!store.load(storeProblem))
        trainingNotes.append({ store.filePath(), storeProblem });
    addReviews(report, store, shared);
    // The training's own problems come first, before the notes that buildReport and addReviews
    // left in the report.
    report.notes = trainingNotes + report.notes;
    printLine(heading.arg(QDir::toNativeSeparators(training.folder)));
    printTable(report);
    printNotes(report.notes, training.folder);
    bool const withAnswers = options.csvAnswers;
    // Binds the answers option, because writeFile calls its writer with a report and a path only.
    auto const csvWriter = [withAnswers](Report const& written, QString const& path) {
        return writeCsvReport(written, path, withAnswers);
    };
    // Both results are taken before they are combined, so a failed CSV file does not keep the HTML
    // file from being written.
    bool const csvWritten = writeFile(csvWriter, report, options.csvFile);
    bool const htmlWritten = writeFile(writeHtmlReport, report, options.htmlFile);
    return report.notes.isEmpty() && csvWritten && htmlWritten ? AllWell : ProblemsFound;
}
