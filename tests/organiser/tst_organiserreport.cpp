/*
 * Runs the organiser tool's report command on a small training and checks its three outputs: the
 * printed table with its notes, the CSV file and the HTML page. Before each test, init() builds
 * the same group, section and solutions, and a test then changes the files on disk, runs the tool
 * and reads the outputs back. Expected states and counts therefore follow from what init() wrote.
 * A run without notes ends with 0; a run that has something to note still makes its report and
 * ends with 1. Tests with a _data function run once for each of its rows.
 */
#include "organiserfixture.h"

#include "recordcheck.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Two different times, so that the column of the last change shows whose files it was taken from.
// Both are local times and are formatted as such in the expected text, so the time zone of the
// machine does not matter.
QDateTime const morning(QDate(2024, 5, 1), QTime(9, 15));
QDateTime const noon(QDate(2024, 5, 1), QTime(12, 30));
// Used as a learner's answer. It has to come out as the text it is, both in the CSV and on the
// page. It holds no semicolon, comma or quote, so the CSV carries it without quoting.
QString const markup = QStringLiteral("<b>жирно</b><script>alert(1)</script>");

// Gives every file below `folder` the modification time `time`.
void touchAll(QString const& folder, QDateTime const& time)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // QFile sets a file time only on an open file. ReadWrite leaves the content as it is,
        // where WriteOnly alone would empty the file. A failed QVERIFY in this helper marks the
        // test as failed but returns only from the helper.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
}

// Every file below `folder` with its size and time: what a run must leave as it was.
QStringList snapshot(QString const& folder)
{
    QStringList entries;
    // Hidden entries and folders are listed too: a temporary file left behind would show as an
    // entry of its own, and one made and removed again can still show in the modification time of
    // its folder.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFileInfo const info(it.next());
        entries.append(info.filePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
            + info.lastModified().toString(Qt::ISODateWithMs));
    }
    // QDirIterator promises no order, so two listings of the same tree can be compared only after
    // sorting.
    entries.sort();
    return entries;
}

// The rows of a table that LibreOffice wrote with tabs between the fields and every text quoted.
QList<QStringList> tabSeparatedCells(QString const& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // Whether the reader is inside a quoted text. Inside one, tabs and line breaks belong to the
    // field; outside, they end a field or a row.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted text stands for one quote. "Кузнецова, ""Аня"""
            // gives Кузнецова, "Аня": each pair adds one quote and the last single one ends the
            // text. The size is checked first because at() must not be given an index past the
            // end, and ++i steps over the second quote of the pair.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\t')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            // The last field of a row has no tab after it, so the line break stores it before the
            // row. A row is added only here, so the text has to end its last row with a line
            // break.
            row.append(field);
            rows.append(row);
            row.clear();
            // Outside quotes a carriage return is dropped, so rows that end in CRLF and rows that
            // end in LF give the same cells.
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    return rows;
}

// A path inside the training folder as the tool shows it: with the system's separators.
QString shown(char const* relativePath)
{
    return QDir::toNativeSeparators(QString::fromUtf8(relativePath));
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each row of a test
// with data, so a test may damage the training without touching the next one.
class TestOrganiserReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableShowsFinishedHalfDoneAndNotStartedLearners();
    void collectionGivenWithFromIsReadToo();
    void csvWithAnswersHoldsTheirTextsAtTheEnd();
    void csvReadsAsTheSameCellsInLibreOffice_data();
    void csvReadsAsTheSameCellsInLibreOffice();
    void pageShowsEveryAnswerAsText();
    void pageKeepsTheSectionsFormattingAndShowsEachCaseWithEveryAnswer();
    void brokenAndMisplacedSolutionFilesGiveNotes();
    void hostileFilesGiveNotesAndNothingOutsideIsRead();
    void unusableSolutionFileGivesItsLine_data();
    void unusableSolutionFileGivesItsLine();
    void answersSharingADocumentAreLeftOutWithANote_data();
    void answersSharingADocumentAreLeftOutWithANote();
    void otherTextsBesideAnswersAreNamedUnderTheNotes_data();
    void otherTextsBesideAnswersAreNamedUnderTheNotes();
    void solutionFileThatIsNoRegularFileIsNamedWithoutWaiting_data();
    void solutionFileThatIsNoRegularFileIsNamedWithoutWaiting();
    void solutionFileTheToolMayNotReadIsNamed();
    void groupsFileThatDoesNotReadGivesANoteAndLearnersWithoutGroups_data();
    void groupsFileThatDoesNotReadGivesANoteAndLearnersWithoutGroups();
    void solutionReachedThroughLinkInsideIsCounted();
    void solutionsAreReadUpToTheAnswerLimit_data();
    void solutionsAreReadUpToTheAnswerLimit();
    void nothingIsWrittenIntoTheSharedFolder();
    void controlCharactersInNamesAreShownNotActedOn_data();
    void controlCharactersInNamesAreShownNotActedOn();

private:
    // Held by pointer so that init() can put a new fixture in its place and cleanup() can destroy
    // it between tests.
    std::unique_ptr<TrainingFixture> m_training;
    Section m_section;
    // Copies of the section's first and second case, «Ссора» and «Насмешка». Their answerFileName
    // is how the tests find a case's documents, in the section's folder as well as in a learner's.
    Case m_a;
    Case m_b;
};

// Builds the four states that the tests count on: Иванова has entered both answers, Петров one and
// has a draft of the other, Сидоров has no solution at all, and Гость, who is in no group, has one
// draft and an answer to a case that the section does not have.
void TestOrganiserReport::init()
{
    m_training = std::make_unique<TrainingFixture>();
    // Петров stands before Иванова here, while the expected tables list Иванова first: the report
    // orders the learners itself and does not follow the groups file.
    m_training->writeGroups({ { QStringLiteral("9 А"),
        { QStringLiteral("Петров Пётр"), QStringLiteral("Иванова Мария"),
            QStringLiteral("Сидоров Семён") } } });
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    m_a = m_section.cases.at(0);
    m_b = m_section.cases.at(1);
    QString const shared = m_training->sharedPath();
    // The order of the answers matters: a later test reaches the answer to the second case as
    // answers[1].
    m_training->addSolution(shared, QStringLiteral("Иванова Мария"), m_section,
        { { m_a, { FinalVersion, QStringLiteral("Мой ответ на ссору") } },
            { m_b, { FinalVersion, markup } } });
    // FinalVersion marks an entered answer. Other numbers, such as the 2 here, stand for a draft
    // that the learner has not entered yet.
    m_training->addSolution(shared, QStringLiteral("Петров Пётр"), m_section,
        { { m_a, { FinalVersion, QStringLiteral("Петров о ссоре") } },
            { m_b, { 2, QStringLiteral("Петров, черновик") } } });
    // This case is created but never added to the section, so for the report it is a case that is
    // gone. It needs a file name of its own, as no section gives it one.
    Case removed = Case::createCase();
    removed.answerFileName = QStringLiteral("removed.html");
    m_training->addSolution(shared, QStringLiteral("Гость"), m_section,
        { { m_a, { 1, QStringLiteral("Гость, черновик") } },
            { removed, { FinalVersion, QStringLiteral("Ответ на удалённый кейс") } } });
    // The times are set after the last solution is written, since writing would set them to the
    // present. The whole folder comes first and Иванова's second: the other way round, her noon
    // would be overwritten with morning.
    touchAll(shared, morning);
    touchAll(shared + QStringLiteral("/Иванова Мария"), noon);
}

void TestOrganiserReport::cleanup()
{
    m_training.reset();
}

// Compares the complete CSV byte by byte, so the order of columns and rows, the line ends and the
// byte order mark are all fixed by this test.
void TestOrganiserReport::tableShowsFinishedHalfDoneAndNotStartedLearners()
{
    QString const csv = m_training->filePath(QStringLiteral("out/report.csv"));
    QDir().mkpath(QFileInfo(csv).path());

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--csv"), csv }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QString const time = morning.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // %1 is Иванова's noon and %2 the morning of the two others. Сидоров has no files, so his time
    // stays empty. Гость gets 0 entered answers of 2 and 1 draft: the entered answer to the
    // removed case counts nowhere.
    QByteArray const expected = QStringLiteral(
        "\xfeffГруппа;Пользователь;Раздел;Состояние;Введено "
        "ответов;Кейсов в разделе;Черновиков;Последнее изменение;Отзывов;Зачтено;Не зачтено\r\n"
        "9 А;Иванова Мария;Конфликты;завершён;2;2;0;%1;0;0;0\r\n"
        "9 А;Петров Пётр;Конфликты;начат;1;2;1;%2;0;0;0\r\n"
        "9 А;Сидоров Семён;Конфликты;не начат;0;2;0;;0;0;0\r\n"
        ";Гость;Конфликты;начат;0;2;1;%2;0;0;0\r\n")
                                    .arg(noon.toString(QStringLiteral("yyyy-MM-dd HH:mm")), time)
                                    .toUtf8();
    QCOMPARE(fileBytes(csv), expected);
    // The mark U+FEFF at the start of the expected text becomes these three bytes in UTF-8. The
    // earlier comparison covers them already; this line names them on their own.
    QVERIFY(fileBytes(csv).startsWith("\xef\xbb\xbf"));
    QVERIFY(run.lines().contains(QStringLiteral("Группа «9 А»")));
    QVERIFY(run.lines().contains(QStringLiteral("Без группы")));
}

void TestOrganiserReport::collectionGivenWithFromIsReadToo()
{
    QString const collection = m_training->filePath(QStringLiteral("collected"));
    // Сидоров has nothing in the training's own folder, so his two entered answers can only come
    // from the collection.
    m_training->addSolution(collection, QStringLiteral("Сидоров Семён"), m_section,
        { { m_a, { FinalVersion, QStringLiteral("С.") } }, { m_b, { FinalVersion, QStringLiteral("С.") } } });
    // An interim copy elsewhere does not undo an entered answer.
    m_training->addSolution(collection, QStringLiteral("Иванова Мария"), m_section,
        { { m_a, { 7, QStringLiteral("Поздний черновик") } } });
    QString const csv = m_training->filePath(QStringLiteral("report.csv"));

    // The option --csv is given joined to its value with an equals sign here and as a separate
    // argument in other tests: both forms have to work.
    ToolRun const run = runOrganiser(
        { QStringLiteral("report"), QStringLiteral("--from"), collection, QStringLiteral("--csv=") + csv },
        m_training->path());

    QCOMPARE(run.exitCode, 0);
    QStringList const lines = QString::fromUtf8(fileBytes(csv)).split(QStringLiteral("\r\n"));
    // Fields 1 to 6 run from the learner's name to the number of drafts. Иванова keeps 2 entered
    // answers and 0 drafts: the copy with version 7 neither replaces her entered answer nor counts
    // as a draft beside it.
    QCOMPARE(lines.at(1).section(QLatin1Char(';'), 1, 6),
        QStringLiteral("Иванова Мария;Конфликты;завершён;2;2;0"));
    QCOMPARE(lines.at(3).section(QLatin1Char(';'), 1, 6),
        QStringLiteral("Сидоров Семён;Конфликты;завершён;2;2;0"));
}

void TestOrganiserReport::csvWithAnswersHoldsTheirTextsAtTheEnd()
{
    QString const csv = m_training->filePath(QStringLiteral("report.csv"));

    ToolRun const run = runOrganiser(
        { QStringLiteral("report"), QStringLiteral("--csv"), csv, QStringLiteral("--answers") },
        m_training->path());

    QCOMPARE(run.exitCode, 0);
    QStringList const lines = QString::fromUtf8(fileBytes(csv)).split(QStringLiteral("\r\n"));
    // The columns for the answers come in pairs, the case's name and then the answer, and follow
    // the eleven columns that the table has without --answers.
    QVERIFY2(
        lines.at(0).endsWith(QStringLiteral(";Не зачтено;Кейс 1;Ответ на кейс 1;Кейс 2;Ответ на кейс 2")),
        qPrintable(lines.at(0)));
    // The earlier columns keep their places; markup is text; a comma is quoted; a draft is marked.
    QCOMPARE(lines.at(1).section(QLatin1Char(';'), 11),
        QStringLiteral("Ссора;Мой ответ на ссору;Насмешка;") + markup);
    // Field 11 is the first one after the eleven fixed columns, 0 to 10. The draft's text is
    // quoted for its comma alone, although the separator is a semicolon, so that a reader which
    // splits on commas too gets the same cells. The mark for a draft stands inside the quotes.
    QCOMPARE(lines.at(2).section(QLatin1Char(';'), 11),
        QStringLiteral("Ссора;Петров о ссоре;Насмешка;\"(черновик) Петров, черновик\""));
    QCOMPARE(lines.at(3).section(QLatin1Char(';'), 1, 2), QStringLiteral("Сидоров Семён;Конфликты"));
    // A learner without a solution still gets the names of the cases, each with an empty answer,
    // so the row has as many fields as the others.
    QCOMPARE(lines.at(3).section(QLatin1Char(';'), 11), QStringLiteral("Ссора;;Насмешка;"));
}

void TestOrganiserReport::csvReadsAsTheSameCellsInLibreOffice_data()
{
    // LibreOffice's own field separator codes, as its import dialog would be set.
    QTest::addColumn<QString>("separators");
    // The numbers are character codes: 59 is the semicolon and 44 the comma. A slash joins several
    // separators into one setting.
    QTest::newRow("a reader that splits on semicolons") << QStringLiteral("59");
    QTest::newRow("a reader that splits on commas and semicolons") << QStringLiteral("44/59");
}

void TestOrganiserReport::csvReadsAsTheSameCellsInLibreOffice()
{
    QFETCH(QString, separators);
    // findExecutable gives an empty string when soffice is not on the search path; the test is
    // then skipped, not failed.
    QString const soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: how it reads the table is not tried here");
    // A learner whose name and answer hold a comma, a quote and a line break.
    Solution const herSolution = m_training->addSolution(m_training->sharedPath(),
        QStringLiteral("Кузнецова, \"Аня\""), m_section, { { m_a, { FinalVersion, QString() } } });
    // Replaces the document that addSolution wrote. Its two paragraphs have to come back as one
    // cell with a line break in it, and its semicolon and comma must not split that cell.
    QVERIFY(writeFile(herSolution.dir().absoluteFilePath(m_a.answerFileName),
        QStringLiteral("<html><body><p>Строка один.</p><p>Строка два; и три, с запятой</p></body></html>")
            .toUtf8()));
    QString const csv = m_training->filePath(QStringLiteral("report.csv"));
    QCOMPARE(
        runOrganiser({ QStringLiteral("report"), QStringLiteral("--csv"), csv, QStringLiteral("--answers") },
            m_training->path())
            .exitCode,
        0);
    // LibreOffice gets a profile of its own. With the user's profile, a LibreOffice that is
    // already open could take over the call, and the user's settings could change how the table is
    // read.
    QTemporaryDir profile;
    QString const out = m_training->filePath(QStringLiteral("converted"));
    QProcess office;
    // The way it writes a time back follows the locale: one fixed here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    office.setProcessEnvironment(environment);
    // The import options name the field separators, 34 for the double quote around texts, 76 for
    // UTF-8 and 1 for the first line to read. The export writes code 9, the tab, between the
    // fields, which is what tabSeparatedCells splits on.
    office.start(soffice,
        { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
            QStringLiteral("--headless"),
            QStringLiteral("--infilter=CSV:") + separators + QStringLiteral(",34,76,1"),
            QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1"),
            QStringLiteral("--outdir"), out, csv });
    // Waits up to two minutes and fails if the program did not start or did not end in that time.
    // A conversion that ends without a file shows further down, where the number of rows is
    // compared.
    QVERIFY(office.waitForFinished(120000));

    QList<QStringList> const cells
        = tabSeparatedCells(QString::fromUtf8(fileBytes(out + QStringLiteral("/report.csv"))));
    // The expected cells come from the tool's own CSV, split plainly at the semicolons. That holds
    // only for lines without quotes, so lines with one are left out. mid(3) takes off the three
    // bytes of the byte order mark, which would otherwise stick to the first heading.
    QList<QStringList> expected;
    for (QString const& line :
        QString::fromUtf8(fileBytes(csv).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!line.contains(QLatin1Char('"')))
            expected.append(line.split(QLatin1Char(';')));
    // The header, the three learners of the group, Гость and Кузнецова. A line break or separator
    // read wrongly would change this number or the cells compared next.
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells.first(), expected.first());
    // The time of the last change is read as a time, which LibreOffice writes back with seconds.
    QStringList first = cells.at(1);
    // Column 7 holds the time of the last change. Once this comparison has passed, the cell is
    // known to exist, so it can be replaced with the tool's spelling and the whole row compared at
    // once.
    QCOMPARE(first.value(7), expected.at(1).value(7) + QStringLiteral(":00"));
    first[7] = expected.at(1).value(7);
    QCOMPARE(first, expected.at(1));
    QStringList const hers = *std::find_if(cells.cbegin(), cells.cend(),
        [](QStringList const& row) { return row.value(1).startsWith(QStringLiteral("Кузнецова")); });
    QCOMPARE(hers.value(1), QStringLiteral("Кузнецова, \"Аня\""));
    // Index 12 is the answer to the first case: eleven fixed columns, 0 to 10, then the case's
    // name at 11.
    QCOMPARE(hers.value(12), QStringLiteral("Строка один.\nСтрока два; и три, с запятой"));
    // As many cells as the header has: no separator inside her name or her answer made an extra
    // one.
    QCOMPARE(hers.size(), cells.first().size());
}

void TestOrganiserReport::pageShowsEveryAnswerAsText()
{
    // A hostile learner's document with live markup of its own.
    QString const petrovB
        = m_training->sharedPath() + QStringLiteral("/Петров Пётр/s1/") + m_b.answerFileName;
    // Takes the place of Петров's draft. The words in the paragraph have to reach the page, while
    // the script and the image have to vanish.
    QVERIFY(writeFile(petrovB,
        "<html><head><script>steal()</script></head><body><p>Петров, черновик</p>"
        "<img src=x onerror=alert(2)><script>steal()</script></body></html>"));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--html"), html }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QString const page = QString::fromUtf8(fileBytes(html));
    // Иванова's answer holds the characters of a script tag as text. They may stand on the page
    // only in escaped form, so the raw opening must not occur at all, in whatever case it is
    // written.
    QVERIFY(!page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    QVERIFY(!page.contains(QStringLiteral("onerror")));
    // The content of a script element is dropped altogether. Showing it as text would fail here as
    // well.
    QVERIFY(!page.contains(QStringLiteral("steal()")));
    QTextDocument document;
    // QTextDocument reads the page roughly as a reader sees it: tags are gone and entities are
    // characters again. So the answer with markup is expected literally in the list below,
    // although the page's source holds it escaped.
    document.setHtml(page);
    QStringList lines = document.toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // contains() on a list of strings compares whole lines, so each text has to stand in a line of
    // its own, with nothing before or after it but blanks.
    for (QString const& expected :
        { QStringLiteral("Отчёт об обучении"), QStringLiteral("Иванова Мария — Конфликты"),
            QStringLiteral("Ссора"), QStringLiteral("Мой ответ на ссору"), QStringLiteral("Наставник: Ссора"),
            QStringLiteral("Наставник: Насмешка"), markup, QStringLiteral("Петров, черновик"),
            QStringLiteral("Ответ ученика (черновик, ещё не введён)"),
            QStringLiteral("Ответы на кейсы, которых больше нет в разделе (не учтены)"),
            QStringLiteral("Ответ на удалённый кейс") })
        QVERIFY2(lines.contains(expected), qPrintable(expected));
    // The learner who has not started is in the overview and has no answers section.
    QVERIFY(page.contains(QStringLiteral("<td>Сидоров Семён</td>")));
    QVERIFY(!lines.contains(QStringLiteral("Сидоров Семён — Конфликты")));
}

void TestOrganiserReport::pageKeepsTheSectionsFormattingAndShowsEachCaseWithEveryAnswer()
{
    QString const sectionFolder = m_training->filePath(QStringLiteral("sections/s1/"));
    // The mentor's answer mixes formatting to keep (heading, list, italics) with parts to drop
    // (title, script, alignment, an image from elsewhere).
    QVERIFY(writeFile(sectionFolder + m_a.answerFileName,
        "<html><head><title>t</title><script>steal()</script></head><body><h2 align=\"center\">Совет</h2>"
        "<ol><li>Первое</li><li>Второе</li></ol><p><span style=\" font-style:italic;\">курсив</span></p>"
        "<img src=\"http://example.org/track.png\"></body></html>"));
    QVERIFY(writeFile(sectionFolder + m_a.questionFileName,
        "<html><body><p>Что сделать <b>сначала</b>?</p></body></html>"));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--html"), html }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QString const page = QString::fromUtf8(fileBytes(html));
    // Only a small set of plain tags is left: the heading loses its alignment, and the span styled
    // as italic becomes an i element.
    QVERIFY2(page.contains(
                 QStringLiteral("<h2>Совет</h2><ol><li>Первое</li><li>Второе</li></ol><p><i>курсив</i></p>")),
        qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<p>Что сделать <b>сначала</b>?</p>")));
    QVERIFY(!page.contains(QStringLiteral("steal()")));
    // The image's address must not be on the page in any form, or opening the report would fetch
    // it.
    QVERIFY(!page.contains(QStringLiteral("example.org")));
    // The overview links each learner who started to their answers, and every link has its target.
    QVERIFY2(
        page.contains(QStringLiteral("<td><a href=\"#learner-1\">Иванова Мария</a></td>")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<td>Сидоров Семён</td>")));
    QRegularExpression const link(QStringLiteral("href=\"#([^\"]+)\""));
    // Counts the links while the loop checks that each one has an element with its id on the page.
    // The count is what makes the loop worth anything: on a page without links it would pass
    // unseen.
    int links = 0;
    for (auto it = link.globalMatch(page); it.hasNext(); ++links) {
        QString const target = it.next().captured(1);
        QVERIFY2(page.contains(QStringLiteral("id=\"") + target + QLatin1Char('"')), qPrintable(target));
    }
    // At least 3 + 2 * 3 = 9 links; a page may have more.
    QVERIFY(links >= 3 + 2 * 3);
    // The view by case: the question, the mentor's answer, then every learner's answer to it.
    int const byCase = page.indexOf(QStringLiteral("id=\"case-1-1\""));
    int const nextCase = page.indexOf(QStringLiteral("id=\"case-1-2\""));
    // indexOf gives -1 for what is missing. A missing first case fails the first comparison, and a
    // missing second case fails the second, which also keeps the length of the cut below positive.
    QVERIFY(byCase > page.indexOf(QStringLiteral("По кейсам")) && nextCase > byCase);
    QString const caseView = page.mid(byCase, nextCase - byCase);
    for (QString const& expected : { QStringLiteral("Конфликты — Ссора"), QStringLiteral("<b>сначала</b>"),
             QStringLiteral("<i>курсив</i>"), QStringLiteral("Мой ответ на ссору"),
             QStringLiteral("Петров о ссоре"), QStringLiteral("Гость, черновик"),
             QStringLiteral("Ответ ученика (черновик, ещё не введён)") })
        QVERIFY2(caseView.contains(expected), qPrintable(expected + QLatin1Char('\n') + caseView));
    // Петров's draft answers the second case, so it has to be on the page but not in this part.
    // Гость's draft answers the first case and is expected in it, though he is in no group.
    QVERIFY(!caseView.contains(QStringLiteral("Петров, черновик")));
}

void TestOrganiserReport::brokenAndMisplacedSolutionFilesGiveNotes()
{
    QString const shared = m_training->sharedPath();
    // The text stops inside a string after 16 characters, so the error is expected at column 17,
    // just past the end.
    QVERIFY(writeFile(shared + QStringLiteral("/Сломан/s1/s1.kvsol"), "{\"sectionId\": \"{"));
    // A solution claiming another learner's name in a folder of its own.
    m_training->addSolution(shared, QStringLiteral("Подлог"), m_section, {});
    // The solution is written under its own name first and its folder renamed afterwards. The file
    // thus still says «Подлог» while the folder says «Иванова Мария 2», and the note has to tell
    // both.
    QVERIFY(QDir(shared).rename(QStringLiteral("Подлог"), QStringLiteral("Иванова Мария 2")));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    // Notes alone turn the exit code to 1; the report itself is still made.
    QCOMPARE(run.exitCode, 1);
    QStringList const lines = run.lines();
    QVERIFY2(lines.contains(QStringLiteral("  ") + shown("shared/solutions/Иванова Мария 2/s1/s1.kvsol")
                 + QStringLiteral(": решение пользователя «Подлог» лежит не в его папке; "
                                  "программа ученика его не видит")),
        qPrintable(run.output));
    QVERIFY2(lines.contains(QStringLiteral("  ") + shown("shared/solutions/Сломан/s1/s1.kvsol")
                 + QStringLiteral(": файл решения не читается: ошибка JSON (строка 1, столбец 17): "
                                  "строка не закрыта")),
        qPrintable(run.output));
}

void TestOrganiserReport::hostileFilesGiveNotesAndNothingOutsideIsRead()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const shared = m_training->sharedPath();
    // A solution file outside the shared one, reached through a link from inside it; a link to a
    // folder outside is not even walked into.
    TrainingFixture outside;
    // Made for the same section as the training's own, so this solution would count in the report
    // if it were read.
    Solution const secret = outside.addSolution(outside.path(), QStringLiteral("Чужой"), m_section,
        { { m_a, { FinalVersion, QStringLiteral("Тайна снаружи") } } });
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/Чужой/s1")));
    // Here the folders are real and only the solution file is a link. The next link is a whole
    // folder, which gives no expected note.
    QVERIFY(QFile::link(
        secret.dir().absoluteFilePath(secret.fileName), shared + QStringLiteral("/Чужой/s1/s1.kvsol")));
    QVERIFY(QFile::link(outside.path(), shared + QStringLiteral("/Снаружи")));
    // A document of a real solution that is a link to a file outside.
    QString const petrovA = shared + QStringLiteral("/Петров Пётр/s1/") + m_a.answerFileName;
    // QFile::link does not replace an existing file, so the real document has to go first.
    QVERIFY(QFile::remove(petrovA));
    QVERIFY(QFile::link(secret.dir().absoluteFilePath(m_a.answerFileName), petrovA));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--html"), html }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(QStringLiteral("  ") + shown("shared/solutions/Чужой/s1/s1.kvsol")
                 + QStringLiteral(": ссылка ведёт за пределы папки с решениями, файл не прочитан")),
        qPrintable(run.output));
    // The note names the path with «Чужой» in it, so the bare name is allowed in the output.
    // Followed by blanks it would be a padded cell of the table, which must not be there.
    QVERIFY(!run.output.contains(QStringLiteral("Чужой   ")));
    QString const page = QString::fromUtf8(fileBytes(html));
    QVERIFY(!page.contains(QStringLiteral("Тайна снаружи")));
    // Only the linked document is replaced with this remark. Петров's solution file itself is a
    // regular one and is still read.
    QVERIFY(page.contains(QStringLiteral("(документ ведёт за пределы своей папки и не прочитан)")));
}

void TestOrganiserReport::unusableSolutionFileGivesItsLine_data()
{
    // The size that the file is brought to after the bytes are written; -1 leaves it as written.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("note");

    // One byte more than 16 MB, the smallest size that has to be refused.
    QTest::newRow("a file larger than any solution is not read")
        << qint64(16 * 1024 * 1024 + 1) << QByteArray()
        << QStringLiteral("файл решения не читается: файл слишком большой (больше 16 МБ)");
    QTest::newRow("an empty file is no JSON object")
        << qint64(0) << QByteArray()
        << QStringLiteral("файл решения не читается: ошибка JSON (строка 1, "
                          "столбец 1): недопустимое значение");
    QTest::newRow("a JSON array is no solution") << qint64(
        -1) << QByteArray("[1, 2]") << QStringLiteral("файл решения не читается: в файле не объект JSON");
    // The file is an object with a section but no user. One note covers both fields, whichever is
    // missing.
    QTest::newRow("a solution without a user is not taken")
        << qint64(-1) << QByteArray("{\"sectionId\": \"{00000000-0000-4000-8000-000000000001}\"}")
        << QStringLiteral("в файле решения нет раздела \"sectionId\" или пользователя \"userName\"");
}

void TestOrganiserReport::unusableSolutionFileGivesItsLine()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    // A second folder, s2, beside the good s1, so the run can show that one bad file does not take
    // the learner's other solution with it.
    QString const file = m_training->sharedPath() + QStringLiteral("/Петров Пётр/s2/s2.kvsol");
    QVERIFY(writeFile(file, bytes));
    // Growing the file on disk avoids building 16 MB of content in memory for the large row.
    if (size >= 0)
        QVERIFY(QFile::resize(file, size));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(QStringLiteral("  ") + shown("shared/solutions/Петров Пётр/s2/s2.kvsol")
                 + QStringLiteral(": ") + note),
        qPrintable(run.output));
    // The learner's other solution is read as ever.
    QVERIFY2(run.output.contains(QStringLiteral("Петров Пётр    Конфликты  начат      1 из 2")),
        qPrintable(run.output));
}

void TestOrganiserReport::answersSharingADocumentAreLeftOutWithANote_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("change");
    // Empty when the report has no note.
    QTest::addColumn<QString>("note");
    // The user's fields of the CSV line, from the user's name to the interim answers.
    QTest::addColumn<QString>("csvFields");
    // What the page shows in place of the left-out answer, and an answer still shown (the learner's
    // own where one is left).
    QTest::addColumn<QString>("shownInstead");
    QTest::addColumn<QString>("stillShown");
    // The common end of the notes for two answers that name one document.
    QString const notCounted
        = QStringLiteral(": чей в нём текст, не узнать, поэтому эти ответы не показаны и не учтены; "
                         "остальные ответы ученика учтены");
    QString const sharedOnPage
        = QStringLiteral("(ответ не показан и не учтён: его документ «s1 Кейс1 Ответ.html» "
                         "в файле решения назван и для другого ответа, и чей в нём "
                         "текст, не узнать)");
    // The word none matches no branch of the test, so the solution is opened and saved unchanged.
    // This row shows that saving it again brings no note by itself.
    QTest::newRow("answers with documents of their own give no note")
        << QStringLiteral("Петров Пётр") << "none" << QString()
        << QStringLiteral("Петров Пётр;Конфликты;начат;1;2;1") << QString()
        << QStringLiteral("Петров о ссоре");
    // Петров had one entered answer and one draft. Both fall away, so the row has 0 of 2 and no
    // drafts, yet he still counts as having started. With nothing of his own left to show, the
    // text looked for is Иванова's.
    QTest::newRow("two answers of one solution that name one document are both left out")
        << QStringLiteral("Петров Пётр") << "two cases"
        << QStringLiteral("ответы на кейсы «Ссора» и «Насмешка» называют один документ «s1 Кейс1 Ответ.html»")
            + notCounted
        << QStringLiteral("Петров Пётр;Конфликты;начат;0;2;0") << sharedOnPage
        << QStringLiteral("Мой ответ на ссору");
    // Иванова loses the answer to «Ссора» because an answer to an unknown case names its document.
    // Her second answer stays, so she drops from finished with 2 to started with 1.
    QTest::newRow("an answer to a case the section does not have that names another answer's document")
        << QStringLiteral("Иванова Мария") << "unknown case"
        << QStringLiteral("ответы на кейс «Ссора» и на кейс, которого нет в разделе, называют один документ "
                          "«s1 Кейс1 Ответ.html»")
            + notCounted
        << QStringLiteral("Иванова Мария;Конфликты;начат;1;2;0") << sharedOnPage << markup;
    // Only the answer that names the solution file falls away: Петров keeps his entered answer,
    // and his drafts go from 1 to 0.
    QTest::newRow("an answer that names the solution file itself")
        << QStringLiteral("Петров Пётр") << "solution file"
        << QStringLiteral(
               "ответ на кейс «Насмешка» называет документом сам файл решения: этот ответ не показан "
               "и не учтён; остальные ответы ученика учтены")
        << QStringLiteral("Петров Пётр;Конфликты;начат;1;2;0")
        << QStringLiteral("(ответ не показан и не учтён: документом он называет сам файл решения)")
        << QStringLiteral("Петров о ссоре");
}

void TestOrganiserReport::answersSharingADocumentAreLeftOutWithANote()
{
    QFETCH(QString, userName);
    QFETCH(QString, change);
    QFETCH(QString, note);
    QFETCH(QString, csvFields);
    QFETCH(QString, shownInstead);
    QFETCH(QString, stillShown);
    // Reads the learner's solution from disk, changes one thing and saves it through the same
    // class, so the file stays well formed and the change is the only thing the report can object
    // to.
    Solution solution;
    solution.dirPath = m_training->sharedPath() + QLatin1Char('/') + userName + QStringLiteral("/s1");
    solution.fileName = QStringLiteral("s1.kvsol");
    QVERIFY(solution.open());
    if (change == QLatin1String("two cases")) {
        // Index 1 is the answer to the second case, as init() gave the answers in that order. It
        // now names the first answer's document.
        solution.answers[1].fileName = m_a.answerFileName;
    } else if (change == QLatin1String("unknown case")) {
        Answer stray;
        // A fresh id belongs to no case of the section.
        stray.caseId = QUuid::createUuid();
        stray.fileName = m_a.answerFileName;
        stray.version = FinalVersion;
        solution.answers.append(stray);
    } else if (change == QLatin1String("solution file")) {
        solution.answers[1].fileName = solution.fileName;
    }
    QVERIFY(solution.save());
    QString const csv = m_training->filePath(QStringLiteral("report.csv"));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run = runOrganiser(
        { QStringLiteral("report"), QStringLiteral("--csv"), csv, QStringLiteral("--html"), html },
        m_training->path());

    // An empty note stands for a clear run with exit code 0; any other row expects 1.
    QCOMPARE(run.exitCode, note.isEmpty() ? 0 : 1);
    QString const solutionFile
        = QStringLiteral("shared/solutions/") + userName + QStringLiteral("/s1/s1.kvsol");
    QString const noteLine
        = QStringLiteral("  ") + QDir::toNativeSeparators(solutionFile) + QStringLiteral(": ") + note;
    QVERIFY2(
        note.isEmpty() ? !run.output.contains(QStringLiteral("Замечания:")) : run.lines().contains(noteLine),
        qPrintable(run.output));
    // Collects every row with this learner's name. Comparing with a list of one also shows that
    // the learner is not listed twice.
    QStringList csvUsers;
    for (QString const& line : QString::fromUtf8(fileBytes(csv)).split(QStringLiteral("\r\n")))
        if (line.section(QLatin1Char(';'), 1, 1) == userName)
            csvUsers.append(line.section(QLatin1Char(';'), 1, 6));
    QCOMPARE(csvUsers, QStringList { csvFields });
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(html)));
    QString const page = document.toPlainText();
    // The line break in front makes sure that the path begins a line of its own on the page,
    // without the two blanks that the printed note has.
    QVERIFY2(note.isEmpty() ? !page.contains(QStringLiteral("Замечания"))
                            : page.contains(QStringLiteral("\n") + QDir::toNativeSeparators(solutionFile)
                                + QStringLiteral(": ") + note),
        qPrintable(page));
    // With nothing left out, the page must not speak of an answer that is not shown at all.
    QVERIFY2(
        shownInstead.isEmpty() ? !page.contains(QStringLiteral("не показан")) : page.contains(shownInstead),
        qPrintable(page));
    QVERIFY2(page.contains(stillShown), qPrintable(page));
}

// Tries both sides of the limit: exactly MaxSolutionAnswers answers still count, and one more
// gives the note.
void TestOrganiserReport::solutionsAreReadUpToTheAnswerLimit_data()
{
    QTest::addColumn<int>("answers");
    QTest::newRow("a solution of the most answers is counted") << MaxSolutionAnswers;
    QTest::newRow("a solution of one answer more is a note") << MaxSolutionAnswers + 1;
}

// One answer to a case of the section, the others to cases it does not have.
void TestOrganiserReport::solutionsAreReadUpToTheAnswerLimit()
{
    QFETCH(int, answers);
    QString const user = QStringLiteral("Сидоров Семён");
    // The answer gives no version and its document is not written. The expected row still has 1 of
    // 2, so an answer without a version counts as entered, and the missing document brings no
    // note.
    QStringList elements {
        QStringLiteral(R"({"caseId": "%1", "fileName": "a.html"})").arg(m_a.id.toString())
    };
    // Starts at 1 because the first answer is in the list already, which makes the total exactly
    // the number asked for. Each answer gets a file name of its own, as two answers naming one
    // document would bring a note for another reason.
    for (int i = 1; i < answers; ++i)
        elements << QStringLiteral(R"({"caseId": "%1", "fileName": "%2.html"})")
                        .arg(QUuid::createUuid().toString())
                        .arg(i);
    QString const json = QStringLiteral(R"({"sectionId": "%1", "userName": "%2", "answers": [%3]})")
                             .arg(m_section.id.toString(), user, elements.join(QLatin1Char(',')));
    QVERIFY(
        writeFile(m_training->sharedPath() + QStringLiteral("/Сидоров Семён/s1/s1.kvsol"), json.toUtf8()));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    bool const read = answers <= MaxSolutionAnswers;
    QCOMPARE(run.exitCode, read ? 0 : 1);
    QString const note = QStringLiteral("  ") + shown("shared/solutions/Сидоров Семён/s1/s1.kvsol")
        + QStringLiteral(
            ": в файле решения больше ответов, чем бывает кейсов в разделе (не более %1), решение "
            "не учтено")
              .arg(MaxSolutionAnswers);
    // The note has to be there exactly when the solution is over the limit, so both a missing and
    // a needless note fail.
    QCOMPARE(run.lines().contains(note), !read);
    // Over the limit the whole solution is dropped, not cut to the allowed number: the learner is
    // shown as not started, although the first answer was a good one.
    QString const row = read ? QStringLiteral("Сидоров Семён  Конфликты  начат      1 из 2")
                             : QStringLiteral("Сидоров Семён  Конфликты  не начат   0 из 2");
    QVERIFY2(run.output.contains(row), qPrintable(run.output));
}

void TestOrganiserReport::otherTextsBesideAnswersAreNamedUnderTheNotes_data()
{
    QTest::addColumn<QString>("userName");
    // Written beside the learner's documents.
    QTest::addColumn<QStringList>("files");
    // The files named under the notes, in order.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("caseName");
    QString const first = QStringLiteral("s1 Кейс1 Ответ (другой текст).html");
    QString const second = QStringLiteral("s1 Кейс1 Ответ (другой текст 2).html");
    QTest::newRow("another text beside an entered answer is named")
        << QStringLiteral("Иванова Мария") << QStringList { first } << QStringList { first }
        << QStringLiteral("Ссора");
    // The files are written in reverse and expected in the order of their numbers. Sorting the
    // names as plain text would not do: the blank before the 2 sorts before the closing bracket,
    // so the second would come first.
    QTest::newRow("a second other text is named after the first")
        << QStringLiteral("Петров Пётр") << QStringList { second, first } << QStringList { first, second }
        << QStringLiteral("Ссора");
    QTest::newRow("another text of an interim answer is named")
        << QStringLiteral("Петров Пётр")
        << QStringList { QStringLiteral("s1 Кейс2 Ответ (другой текст).html") }
        << QStringList { QStringLiteral("s1 Кейс2 Ответ (другой текст).html") } << QStringLiteral("Насмешка");
    // Only the ending for another text counts; a name with a different word in the brackets gives
    // no note and leaves the exit code at 0.
    QTest::newRow("a copy under another name is no other text")
        << QStringLiteral("Иванова Мария") << QStringList { QStringLiteral("s1 Кейс1 Ответ (копия).html") }
        << QStringList() << QString();
    // The ending is right, but no answer names a document чужой.html, so the file cannot be tied
    // to a case.
    QTest::newRow("another text of a document no answer names is no conflict of the learner")
        << QStringLiteral("Иванова Мария") << QStringList { QStringLiteral("чужой (другой текст).html") }
        << QStringList() << QString();
}

// A merge that met two different texts of one version kept one as the answer and the other beside
// it: the organiser learns of each such file.
void TestOrganiserReport::otherTextsBesideAnswersAreNamedUnderTheNotes()
{
    QFETCH(QString, userName);
    QFETCH(QStringList, files);
    QFETCH(QStringList, named);
    QFETCH(QString, caseName);
    // Relative to the training's folder, since it serves both for writing the files and for the
    // paths in the expected notes.
    QString const folder = QStringLiteral("shared/solutions/") + userName + QStringLiteral("/s1/");
    for (QString const& file : qAsConst(files))
        QVERIFY(writeFile(m_training->filePath(folder + file), "<p>другой текст</p>"));
    QString const html = m_training->filePath(QStringLiteral("report.html"));

    ToolRun const run
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--html"), html }, m_training->path());

    QCOMPARE(run.exitCode, named.isEmpty() ? 0 : 1);
    // Takes just the notes on other texts, in printed order, so the comparison also catches a note
    // too many or in the wrong place.
    QStringList noteLines;
    for (QString const& line : run.lines())
        if (line.contains(QStringLiteral("другой текст ответа")))
            noteLines.append(line);
    // The rows without a note have an empty case name and end up with the first case, which then
    // goes unused because no file is expected to be named.
    Case const& answered = caseName == m_b.name ? m_b : m_a;
    QStringList expected;
    for (QString const& file : qAsConst(named))
        expected.append(QStringLiteral("  ") + QDir::toNativeSeparators(folder + file)
            + QStringLiteral(": другой текст ответа пользователя «") + userName
            + QStringLiteral("» на кейс «") + caseName
            + QStringLiteral("» раздела «Конфликты»: копии решения разошлись, ответом оставлен документ «")
            + answered.answerFileName + QStringLiteral("», а этот текст сохранён рядом с ним"));
    QCOMPARE(noteLines, expected);
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(html)));
    QCOMPARE(document.toPlainText().contains(QStringLiteral("другой текст ответа")), !named.isEmpty());
}

// The file kinds that could hold up or mislead a reader. Each row gives the kind to make in the
// solution file's place and the reason expected in its note.
void TestOrganiserReport::solutionFileThatIsNoRegularFileIsNamedWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<QString>("note");
    QTest::newRow("a named pipe is named, not waited on")
        << HostileFile::Pipe << QStringLiteral("файл решения не читается: это не обычный файл");
    QTest::newRow("a link to a pipe is named, not waited on")
        << HostileFile::LinkToPipe << QStringLiteral("файл решения не читается: это не обычный файл");
    // The device lies outside the folder with the solutions, and that is the reason expected here,
    // not the one about a file that is not regular.
    QTest::newRow("a link to the endless device is named, not read")
        << HostileFile::LinkToZero
        << QStringLiteral("ссылка ведёт за пределы папки с решениями, файл не прочитан");
    QTest::newRow("a link that leads nowhere is named")
        << HostileFile::LinkToNothing << QStringLiteral("файл решения не читается: файл не найден");
}

// The run returns, names the file under its notes and reads the learner's other solution.
void TestOrganiserReport::solutionFileThatIsNoRegularFileIsNamedWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    QFETCH(QString, note);
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QVERIFY(makeHostileFile(kind, m_training->sharedPath() + QStringLiteral("/Петров Пётр/s2/s2.kvsol")));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QStringList const lines = run.lines();
    // indexOf gives -1 without the heading. Asking for more than 0 also means that the notes may
    // not open the output: something is printed before them.
    int const notes = lines.indexOf(QStringLiteral("Замечания:"));
    QVERIFY2(notes > 0, qPrintable(run.output));
    // Looks only from the heading on, so the line has to stand under the notes.
    QVERIFY2(lines.mid(notes).contains(QStringLiteral("  ")
                 + shown("shared/solutions/Петров Пётр/s2/s2.kvsol") + QStringLiteral(": ") + note),
        qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Петров Пётр    Конфликты  начат      1 из 2")),
        qPrintable(run.output));
}

void TestOrganiserReport::solutionFileTheToolMayNotReadIsNamed()
{
#ifndef Q_OS_UNIX
    QSKIP("needs Unix permission bits that keep a reader out of a file");
#else
    QString const file = m_training->sharedPath() + QStringLiteral("/Петров Пётр/s2/s2.kvsol");
    // An empty object would give a different note, about the missing section or user, if the tool
    // managed to read it. The expected reason therefore shows that the permissions took effect.
    QVERIFY(writeFile(file, "{}"));
    // An empty set of permissions takes reading away from the owner as well, who is the one
    // running the tool when the test does not run as root.
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    QStringList const arguments { QStringLiteral("report") };
    ToolRun run;
    if (::geteuid() == 0) {
        // Root passes by permission bits: the tool runs as nobody instead.
        QString const setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("runs as root without setpriv: a file that root may not read cannot be made");
        // Nobody may enter the training folder, which QTemporaryDir makes for its owner alone.
        QVERIFY(QFile::setPermissions(m_training->path(),
            QFile::permissions(m_training->path()) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Changes user and group to 65534 before the tool starts. The supplementary groups have to
        // be cleared too, or the tool would keep the access that root's groups give.
        run = runOrganiserThrough(setpriv,
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups") },
            arguments, m_training->path());
    } else {
        run = runOrganiser(arguments, m_training->path());
    }

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(QStringLiteral("  ") + shown("shared/solutions/Петров Пётр/s2/s2.kvsol")
                 + QStringLiteral(": файл решения не читается: файл не читается")),
        qPrintable(run.output + run.errors));
#endif
}

void TestOrganiserReport::groupsFileThatDoesNotReadGivesANoteAndLearnersWithoutGroups_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<QString>("reason");
    QString const notAFile = QStringLiteral("это не обычный файл");
    QTest::newRow("a named pipe is named, not waited on") << HostileFile::Pipe << notAFile;
    QTest::newRow("a link to a pipe is named, not waited on") << HostileFile::LinkToPipe << notAFile;
    // The same link gets another reason than among the solutions, where it counts as leading
    // outside the folder: for the groups file the note says that it is no regular file.
    QTest::newRow("a link to the endless device is named, not read") << HostileFile::LinkToZero << notAFile;
    QTest::newRow("a folder is named") << HostileFile::Folder << notAFile;
    QTest::newRow("a file larger than any groups file is named, not read")
        << HostileFile::Oversize << QStringLiteral("файл слишком большой (больше 16 МБ)");
}

void TestOrganiserReport::groupsFileThatDoesNotReadGivesANoteAndLearnersWithoutGroups()
{
    QFETCH(HostileFile, kind);
    QFETCH(QString, reason);
    // The rows that need no Unix files, as needsUnixFiles tells, run on other systems as well.
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const groups = m_training->filePath(QStringLiteral("shared/Groups.json"));
    // The fixture has written a good groups file under this name, and it has to go before
    // something else can be made in its place.
    QVERIFY(QFile::remove(groups));
    QVERIFY(makeHostileFile(kind, groups, MaxRecordFileSize, "{"));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    QCOMPARE(run.exitCode, 1);
    QStringList const lines = run.lines();
    QVERIFY2(lines.contains(QStringLiteral("  ") + shown("shared/Groups.json")
                 + QStringLiteral(": файл групп не читается: ") + reason
                 + QStringLiteral("; ученики показаны без групп")),
        qPrintable(run.output));
    QVERIFY2(lines.contains(QStringLiteral("Без группы")), qPrintable(run.output));
    // Without groups the learners move under the heading for those in no group, and the heading of
    // the group must not appear.
    QVERIFY2(!lines.contains(QStringLiteral("Группа «9 А»")), qPrintable(run.output));
}

void TestOrganiserReport::solutionReachedThroughLinkInsideIsCounted()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const shared = m_training->sharedPath();
    // Written beside the folder with the solutions and moved into it next. The paths kept in this
    // object are the old ones from then on, so only the last folder name and the file name are
    // taken from it.
    Solution const kept = m_training->addSolution(m_training->filePath(QStringLiteral("shared/kept")),
        QStringLiteral("Сидоров Семён"), m_section,
        { { m_a, { FinalVersion, QStringLiteral("С.") } }, { m_b, { FinalVersion, QStringLiteral("С.") } } });
    QVERIFY(QFile::rename(m_training->filePath(QStringLiteral("shared/kept/Сидоров Семён")),
        shared + QStringLiteral("/Сидоров Семён")));
    QString const real = shared + QStringLiteral("/Сидоров Семён/") + QFileInfo(kept.dirPath).fileName();
    QString const moved = real + QStringLiteral("/") + kept.fileName;
    // The real file gets a name that does not end in .kvsol, and the link takes over the
    // solution's name. The link's target stays within the folder with the solutions, so it is read
    // like a regular file, without a note.
    QVERIFY(QFile::rename(moved, real + QStringLiteral("/real.json")));
    QVERIFY(QFile::link(real + QStringLiteral("/real.json"), moved));

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains(QStringLiteral("Сидоров Семён  Конфликты  завершён   2 из 2")),
        qPrintable(run.output));
}

void TestOrganiserReport::nothingIsWrittenIntoTheSharedFolder()
{
    // Taken before the run, so any file made, changed or removed by it among the solutions would
    // show as a difference.
    QStringList const before = snapshot(m_training->sharedPath());
    QString const csv = m_training->filePath(QStringLiteral("r.csv"));
    QString const html = m_training->filePath(QStringLiteral("r.html"));
    // An older report is in the way on purpose: the tool has to replace it, which the check of the
    // first bytes shows.
    QVERIFY(writeFile(html, "an older report"));

    ToolRun const run = runOrganiser(
        { QStringLiteral("report"), QStringLiteral("--csv"), csv, QStringLiteral("--html"), html },
        m_training->path());

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(snapshot(m_training->sharedPath()), before);
    QVERIFY(fileBytes(html).startsWith("<!DOCTYPE html>"));
    // Nothing but the two reports may be left under these names; a temporary file such as
    // r.html.tmp would make the list longer. entryList sorts by name, so the CSV comes first.
    QCOMPARE(QDir(m_training->path()).entryList({ QStringLiteral("r.*") }, QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("r.csv"), QStringLiteral("r.html") }));
}

void TestOrganiserReport::controlCharactersInNamesAreShownNotActedOn_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("shown");
    // The expected text is the escape written out: a backslash, the letter x and two hexadecimal
    // digits. The rest of the sequence, [2J, is harmless without it and stays as it is.
    QTest::newRow("an escape sequence that clears the screen")
        << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1B[2J");
    QTest::newRow("the bell") << QStringLiteral("\x07") << QStringLiteral("\\x07");
    // Left as it is, the break would put a second heading on a line of its own, for a group that
    // does not exist.
    QTest::newRow("a line break that would forge a line")
        << QStringLiteral("\nГруппа «1 А»") << QStringLiteral("\\x0AГруппа «1 А»");
    // U+202E turns the direction of the text after it. Its code does not fit into two digits, so
    // it is written with the letter u and four.
    QTest::newRow("a mark that reverses what follows")
        << QStringLiteral("\u202E") << QStringLiteral("\\u202E");
}

void TestOrganiserReport::controlCharactersInNamesAreShownNotActedOn()
{
    QFETCH(QString, hostile);
    QFETCH(QString, shown);
    // The characters stand at the end of the group's name, which the report prints in a heading.
    m_training->writeGroups({ { QStringLiteral("9 А") + hostile, { QStringLiteral("Петров Пётр") } } });

    ToolRun const run = runOrganiser({ QStringLiteral("report") }, m_training->path());

    // The closing quotation mark has to follow the written-out characters in the same line, so the
    // heading is still whole.
    QVERIFY2(run.lines().contains(QStringLiteral("Группа «9 А") + shown + QStringLiteral("»")),
        qPrintable(run.output));
    // The raw characters must not occur anywhere in the output, not only in the heading.
    QVERIFY2(!run.output.contains(hostile), qPrintable(run.output));
}

QTEST_MAIN(TestOrganiserReport)
#include "tst_organiserreport.moc"
