/*
 * Runs the organiser's `collect` command on hand-in archives made for the occasion and checks the
 * exit code, the printed lines and the files left in the collection. A test first has handIn() or
 * handInWrittenAt() lay out a learner's solution and pack it, or builds a faulty archive by hand
 * with writeZip(). It then passes the paths to collect(), which files them under `m_into`, and
 * reads the outcome back through collected() or contentsBelow(). The members are set anew by
 * init() before each test and each data row, so no collection carries over. Printed lines are
 * compared word for word, so a changed message in the tool needs the same change here.
 */
#include "organiserfixture.h"

#include "archive.h"
#include "handin.h"
#include "jsonfile.h"
#include "kvkit.h"
#include "recordcheck.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

using Answers = QList<QPair<Case, QPair<int, QString>>>;

// Every file below `folder` with its bytes: what a repeated collect must leave as it was.
QStringList contentsBelow(QString const& folder)
{
    // Each entry is the relative path, a space and the bytes in hex, so a renamed, added, removed
    // or altered file makes two lists differ. A folder that doesn't exist gives an empty list,
    // which lets a test take the state before the first collect.
    QStringList entries;
    // Hidden entries are listed too, so that leftovers with a leading dot count as a change.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        entries.append(QDir(folder).relativeFilePath(path) + QLatin1Char(' ')
            + QString::fromLatin1(fileBytes(path).toHex()));
    }
    // QDirIterator promises no order; without the sort two equal folders could compare as
    // different.
    entries.sort();
    return entries;
}

// One entry for writeZip(). For a symbolic link, `content` is the path the link points to, since
// that is how a zip archive stores links.
struct Entry {
    QString name;
    QByteArray content;
    bool symbolicLink = false;
};

// An archive written entry by entry, so that names and kinds the client never writes can be made.
bool writeZip(QString const& path, QList<Entry> const& entries)
{
    // False comes back on the first step that fails, so callers wrap the call in QVERIFY: a
    // half-written archive would be refused for another reason than the one under test.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (Entry const& entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of a zip entry's external attributes carry the Unix file mode; octal
        // 0120000 in it is the type of a symbolic link and 0777 its permissions. Without the shift
        // the mode would land in the lower half, where an unpacker doesn't look for it.
        if (entry.symbolicLink)
            info.externalAttr = 0120777u << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size())
            return false;
        // An archive takes one entry at a time: this one must be closed before the next turn of
        // the loop opens another.
        file.close();
    }
    // Closing writes the archive's central directory, so the error state can be judged only after
    // it.
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

// `count` entered answers to cases of their own, each document holding `text` and its number.
Answers manyAnswers(int count, QString const& text = QStringLiteral("Ответ"))
{
    // For `count` 2 and the default text this gives "Кейс1 Ответ.html" with "Ответ1" and "Кейс2
    // Ответ.html" with "Ответ2". The number in the file name matters: two answers that name one
    // document are refused as a broken solution.
    Answers answers;
    for (int i = 1; i <= count; ++i) {
        Case c = Case::createCase();
        c.answerFileName = QStringLiteral("Кейс%1 Ответ.html").arg(i);
        answers.append({ c, { FinalVersion, text + QString::number(i) } });
    }
    return answers;
}

// The bytes this process and the children it has waited for have written so far, -1 where the
// system does not count them so: Linux does, and a Windows program under Wine would see the
// counts of its Wine process instead.
qint64 bytesWrittenSoFar()
{
#ifdef Q_OS_LINUX
    // The "wchar:" line counts the bytes handed to write calls, whether or not they reached the
    // disk, so caching doesn't blur the figure. From "wchar: 4096", mid(6) leaves " 4096", which
    // is trimmed and read as a number.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
#endif
    // Reached on other systems, and on Linux if the file has no such line; the caller takes any
    // negative value as a reason to skip.
    return -1;
}

} // namespace

// Qt Test calls the private slots in turn, with init() and cleanup() around each test and each
// data row. A slot named like a test with `_data` added fills that test's table and runs before
// init(), so its rows can't use `m_section`, `m_a` or `m_b`: what depends on them is filled in by
// the test itself.
class TestOrganiserCollect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goodArchiveIsFiledByUserAndSection();
    void sameArchiveTwiceChangesNothing();
    void newerAnswersAreTakenAndEnteredOnesKept();
    void archiveWithoutManifestIsCollectedWithANote();
    void reportOfCollectedHandInsShowsWhenTheyWereWritten();
    void differingEnteredAnswersAreBothKept_data();
    void differingEnteredAnswersAreBothKept();
    void foldersOfArchivesAreCollectedInNameOrder();
    void badArchivesAreRefusedWithTheReason_data();
    void badArchivesAreRefusedWithTheReason();
    void answersNamingAnotherAnswersDocumentAreRefused_data();
    void answersNamingAnotherAnswersDocumentAreRefused();
    void handInsAreTakenUpToTheAnswerLimit_data();
    void handInsAreTakenUpToTheAnswerLimit();
    void eachDocumentIsWrittenOnce();
    void archivesThatAreNoRegularFilesAreRefusedWithoutWaiting_data();
    void archivesThatAreNoRegularFilesAreRefusedWithoutWaiting();
    void heldSolutionThatIsNoRegularFileIsPassedOverWithoutWaiting_data();
    void heldSolutionThatIsNoRegularFileIsPassedOverWithoutWaiting();

private:
    // The learner's solution in a folder of its own, packed as the client packs it.
    QString handIn(
        QString const& name, QString const& userName, Answers const& answers, bool withManifest = true);
    // The same with the manifest's time set to `writtenAt`.
    QString handInWrittenAt(
        QString const& name, QString const& userName, Answers const& answers, QDateTime const& writtenAt);
    ToolRun collect(QStringList const& archives);
    QString line(QString const& archive, QString const& text) const;
    Solution collected(QString const& userName) const;

    // Owns the working folder of the current test; the paths used by the helpers are made from it,
    // so they hold only between init() and cleanup().
    std::unique_ptr<TrainingFixture> m_training;
    Section m_section;
    // Copies of the section's first and second case. Tests compare file names such as "s1 Кейс1
    // Ответ.html" with those of `m_a`, so the order in init() matters.
    Case m_a;
    Case m_b;
    // The collection's folder. init() only composes the path: until a collect or a test puts
    // something there, it needn't exist.
    QString m_into;
};

void TestOrganiserCollect::initTestCase()
{
    KVKit::instance()->init();
}

// A fresh fixture for each test and row: a collection left from an earlier row would turn an
// expected "новый" into "уже собран". The id "s1", the section's name and the count of two cases
// return in expected paths, messages and report lines.
void TestOrganiserCollect::init()
{
    m_training = std::make_unique<TrainingFixture>();
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    m_a = m_section.cases.at(0);
    m_b = m_section.cases.at(1);
    m_into = m_training->filePath(QStringLiteral("collected"));
}

// Drops the old fixture before init() makes the next one; assigning in init() alone would build
// the new one while the old still existed.
void TestOrganiserCollect::cleanup()
{
    m_training.reset();
}

// `name` sets both the learner's folder and the archive, for example learners/ivanova and
// handins/ivanova.zip, so two hand-ins in one test need different names even for one user. An
// empty string means packing failed.
QString TestOrganiserCollect::handIn(
    QString const& name, QString const& userName, Answers const& answers, bool withManifest)
{
    QString const root = m_training->filePath(QStringLiteral("learners/") + name);
    Solution const solution = m_training->addSolution(root, userName, m_section, answers);
    QString const archive = m_training->filePath(QStringLiteral("handins/") + name + QStringLiteral(".zip"));
    QDir().mkpath(QFileInfo(archive).path());
    // Without a manifest the solution's folder is zipped just as it lies; packHandIn() is also
    // given the section's name, which the manifest carries.
    bool const packed
        = withManifest ? packHandIn(solution, m_section.name, archive) : compress(solution.dirPath, archive);
    return packed ? archive : QString();
}

// Makes the manifest itself, so that tests can decide which of two hand-ins is newer without
// waiting or depending on the clock. The order counts: the manifest is described from the finished
// solution, given its time, saved into the folder, and only then is the folder zipped with it.
// Returns an empty string if writing or zipping fails.
QString TestOrganiserCollect::handInWrittenAt(
    QString const& name, QString const& userName, Answers const& answers, QDateTime const& writtenAt)
{
    QString const root = m_training->filePath(QStringLiteral("learners/") + name);
    Solution const solution = m_training->addSolution(root, userName, m_section, answers);
    HandInManifest manifest = HandInManifest::describe(solution, m_section.name);
    manifest.writtenAt = writtenAt;
    // The learner's folder is this test's own: the manifest may lie in it.
    if (!writeJSON(solution.dir().absoluteFilePath(handInManifestFileName()), manifest.toJson()))
        return QString();
    QString const archive = m_training->filePath(QStringLiteral("handins/") + name + QStringLiteral(".zip"));
    QDir().mkpath(QFileInfo(archive).path());
    return compress(solution.dirPath, archive) ? archive : QString();
}

// Gives the tool `collect <archives> --into <m_into>`. The archives keep the order of the list,
// which tests rely on when a later hand-in is to meet an earlier one; a folder may stand in place
// of an archive.
ToolRun TestOrganiserCollect::collect(QStringList const& archives)
{
    return runOrganiser(QStringList { QStringLiteral("collect") } + archives
            + QStringList { QStringLiteral("--into"), m_into },
        m_training->path());
}

// The line the tool prints for one archive: path, colon, text. The path is turned to native
// separators because the tool prints it so, and on Windows the fixture's forward slashes wouldn't
// match.
QString TestOrganiserCollect::line(QString const& archive, QString const& text) const
{
    return QDir::toNativeSeparators(archive) + QStringLiteral(": ") + text;
}

// Returns the user's solution only if exactly one is found. With none or several it gives an empty
// Solution, so a later check on the number of answers fails instead of looking at an arbitrary
// one.
Solution TestOrganiserCollect::collected(QString const& userName) const
{
    QList<Solution> const found = Solution::findAll(m_into + QLatin1Char('/') + userName);
    return found.size() == 1 ? found.first() : Solution();
}

void TestOrganiserCollect::goodArchiveIsFiledByUserAndSection()
{
    QString const archive = handIn(QStringLiteral("ivanova"), QStringLiteral("Иванова Мария"),
        { { m_a, { FinalVersion, QStringLiteral("Ответ А") } },
            { m_b, { FinalVersion, QStringLiteral("Ответ Б") } } });
    QVERIFY(!archive.isEmpty());

    ToolRun const run = collect({ archive });

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(),
        (QStringList {
            line(archive, QStringLiteral("новый: «Иванова Мария», раздел «Конфликты», ответов: 2")),
            QStringLiteral("Архивов: 1, новых: 1, уже собранных: 0, обновлённых: 0, отказано: 0.") }));
    // The place in the collection is <user>/<section id>, the same shape as in the learner's own
    // folder.
    QString const folder = m_into + QStringLiteral("/Иванова Мария/s1/");
    QString const learner = m_training->filePath(QStringLiteral("learners/ivanova/Иванова Мария/s1/"));
    // Same files with the same bytes on both sides: an answer lost on the way, or a file the
    // learner's folder doesn't hold, would show here.
    QCOMPARE(contentsBelow(folder), contentsBelow(learner));
    // The user's folder must be the sole entry, hidden ones included, so a working folder left
    // behind by the unpacking fails the test.
    QCOMPARE(QDir(m_into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Иванова Мария") });
    Solution const solution = collected(QStringLiteral("Иванова Мария"));
    QCOMPARE(solution.sectionId, m_section.id);
    QCOMPARE(solution.finalAnswersNum(), 2);
}

void TestOrganiserCollect::sameArchiveTwiceChangesNothing()
{
    QString const archive = handIn(QStringLiteral("ivanova"), QStringLiteral("Иванова Мария"),
        { { m_a, { FinalVersion, QStringLiteral("Ответ А") } } });
    QCOMPARE(collect({ archive }).exitCode, 0);
    QStringList const before = contentsBelow(m_into);

    // Naming the archive twice in one run, after a run that already filed it, checks that each
    // mention is compared with what is held and counted by itself: two archives, two already
    // collected.
    ToolRun const run = collect({ archive, archive });

    QCOMPARE(run.exitCode, 0);
    QString const already
        = QStringLiteral("уже собран: «Иванова Мария», раздел «Конфликты», ничего не изменено");
    QCOMPARE(run.lines(),
        (QStringList { line(archive, already), line(archive, already),
            QStringLiteral("Архивов: 2, новых: 0, уже собранных: 2, обновлённых: 0, отказано: 0.") }));
    QCOMPARE(contentsBelow(m_into), before);
}

// The three hand-ins meet in one run, in argument order. For `m_a` the versions are 1,
// FinalVersion, 5: the second replaces the draft, and the third is passed over because an entered
// answer outranks any draft. For `m_b` they are none, 3, 2: 3 is taken as new and 2 is older. So
// the second archive brings two answers and the third none.
void TestOrganiserCollect::newerAnswersAreTakenAndEnteredOnesKept()
{
    QString const user = QStringLiteral("Петров Пётр");
    QString const first = handIn(QStringLiteral("1"), user, { { m_a, { 1, QStringLiteral("Черновик А") } } });
    QString const second = handIn(QStringLiteral("2"), user,
        { { m_a, { FinalVersion, QStringLiteral("Итог А") } },
            { m_b, { 3, QStringLiteral("Черновик Б") } } });
    QString const stale = handIn(QStringLiteral("3"), user,
        { { m_a, { 5, QStringLiteral("Поздний черновик А") } }, { m_b, { 2, QStringLiteral("Старый Б") } } });

    ToolRun const run = collect({ first, second, stale });

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(),
        (QStringList { line(first, QStringLiteral("новый: «Петров Пётр», раздел «Конфликты», ответов: 1")),
            line(second,
                QStringLiteral(
                    "взяты более новые ответы: «Петров Пётр», раздел «Конфликты», ответов взято: 2")),
            line(stale, QStringLiteral("уже собран: «Петров Пётр», раздел «Конфликты», ничего не изменено")),
            QStringLiteral("Архивов: 3, новых: 1, уже собранных: 1, обновлённых: 1, отказано: 0.") }));
    Solution const solution = collected(user);
    QCOMPARE(solution.answer(m_a).version, FinalVersion);
    QCOMPARE(solution.answer(m_b).version, 3);
    // The version alone could be right while the document stayed the old draft; the bytes show
    // that the text moved along with it.
    QCOMPARE(fileBytes(solution.dir().absoluteFilePath(m_a.answerFileName)),
        htmlDocument(QStringLiteral("Итог А")));
}

void TestOrganiserCollect::archiveWithoutManifestIsCollectedWithANote()
{
    QString const archive = handIn(QStringLiteral("old"), QStringLiteral("Сидоров Семён"),
        { { m_a, { FinalVersion, QStringLiteral("Ответ") } } }, false);

    ToolRun const run = collect({ archive });

    // A missing manifest isn't an error: the exit code stays 0 and the line only gains a note. The
    // section appears as «s1» and not «Конфликты», because the name shown for it travels in the
    // manifest.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines().first(),
        line(archive,
            QStringLiteral(
                "новый: «Сидоров Семён», раздел «s1», ответов: 1 (без описи: архив из прежней версии "
                "программы, не сверен)")));
    QCOMPARE(collected(QStringLiteral("Сидоров Семён")).finalAnswersNum(), 1);
}

void TestOrganiserCollect::reportOfCollectedHandInsShowsWhenTheyWereWritten()
{
    // A fixed moment in UTC, so the manifest's content doesn't depend on the machine's clock or
    // time zone.
    QDateTime const written(QDate(2024, 5, 14), QTime(10, 42), Qt::UTC);
    QString const user = QStringLiteral("Иванова Мария");
    QString const first = handInWrittenAt(
        QStringLiteral("1"), user, { { m_a, { FinalVersion, QStringLiteral("Ответ А") } } }, written);
    QString const second = handInWrittenAt(QStringLiteral("2"), user,
        { { m_a, { FinalVersion, QStringLiteral("Ответ А") } },
            { m_b, { 1, QStringLiteral("Черновик Б") } } },
        written.addDays(1));
    QCOMPARE(collect({ first }).exitCode, 0);
    // The report prints local time, so the expected text is converted likewise; a literal "10:42"
    // would match only where local time is UTC.
    QString const shown = written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));

    ToolRun const report
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--from"), m_into }, m_training->path());
    // One of the section's two cases has an entered answer and there are no drafts, hence "1 из 2"
    // and 0. The runs of spaces are the report's column padding, so a change of column widths must
    // be repeated here and in the check below.
    QVERIFY2(
        report.output.contains(QStringLiteral("1 из 2   0           ") + shown), qPrintable(report.output));

    // A later hand-in merged in brings its own time.
    QCOMPARE(collect({ second }).exitCode, 0);
    // The second hand-in adds a draft for `m_b`: the entered count stays at 1 of 2, the draft
    // count goes from 0 to 1, and the time moves on by a day.
    ToolRun const later
        = runOrganiser({ QStringLiteral("report"), QStringLiteral("--from"), m_into }, m_training->path());
    QString const laterShown = written.addDays(1).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QVERIFY2(later.output.contains(QStringLiteral("1 из 2   1           ") + laterShown),
        qPrintable(later.output));
}

// The rows differ in which hand-in is newer by its manifest. `inPlace` is the text expected under
// the answer's own file name, `beside` the one expected in the extra file, and `text` the message
// about it.
void TestOrganiserCollect::differingEnteredAnswersAreBothKept_data()
{
    QTest::addColumn<int>("secondLaterByDays");
    QTest::addColumn<QString>("inPlace");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("text");
    QString const differ = QStringLiteral(
        "введённые ответы разошлись с уже собранными: «Иванова Мария», раздел «Конфликты»; сохранены оба "
        "текста: «s1 Кейс1 Ответ.html»: ");
    // This path is part of the printed message, hence native separators; the test opens the same
    // file by a path with forward slashes.
    QString const besideFile
        = QDir::toNativeSeparators(QStringLiteral("Иванова Мария/s1/s1 Кейс1 Ответ (другой текст).html"));
    // The second is written a day after the first, on 15 May against 14 May, so it takes the
    // answer's own name although the first was collected earlier.
    QTest::newRow("a newer hand-in's text takes the place, the held one goes beside")
        << 1 << QStringLiteral("Второй текст") << QStringLiteral("Первый текст")
        << differ + QStringLiteral("на месте — текст из архива (он новее), прежний — рядом: «") + besideFile
            + QStringLiteral("»");
    // With -1 the second dates from 13 May: being collected last doesn't make it newer, and the
    // held text stays in place.
    QTest::newRow("an older hand-in's text goes beside the held one")
        << -1 << QStringLiteral("Первый текст") << QStringLiteral("Второй текст")
        << differ + QStringLiteral("на месте — прежний текст (он новее), текст из архива — рядом: «")
            + besideFile + QStringLiteral("»");
}

void TestOrganiserCollect::differingEnteredAnswersAreBothKept()
{
    QFETCH(int, secondLaterByDays);
    QFETCH(QString, inPlace);
    QFETCH(QString, beside);
    QFETCH(QString, text);
    QDateTime const written(QDate(2024, 5, 14), QTime(10, 42), Qt::UTC);
    QString const user = QStringLiteral("Иванова Мария");
    QString const first = handInWrittenAt(
        QStringLiteral("1"), user, { { m_a, { FinalVersion, QStringLiteral("Первый текст") } } }, written);
    QString const second = handInWrittenAt(QStringLiteral("2"), user,
        { { m_a, { FinalVersion, QStringLiteral("Второй текст") } } }, written.addDays(secondLaterByDays));
    // The first hand-in must be held before the second comes, since the conflict is between an
    // archive and the collection.
    QCOMPARE(collect({ first }).exitCode, 0);

    ToolRun const run = collect({ second });

    // Two differing entered answers are reported but not refused: the exit code is 0 and the
    // archive counts as updated.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(),
        (QStringList { line(second, text),
            QStringLiteral("Архивов: 1, новых: 0, уже собранных: 0, обновлённых: 1, отказано: 0.") }));
    QString const folder = m_into + QStringLiteral("/Иванова Мария/s1/");
    QCOMPARE(fileBytes(folder + m_a.answerFileName), htmlDocument(inPlace));
    QCOMPARE(fileBytes(folder + QStringLiteral("s1 Кейс1 Ответ (другой текст).html")), htmlDocument(beside));
    // Both texts are held now: either archive again changes nothing.
    QStringList const before = contentsBelow(m_into);
    // Each archive now finds its text either in place or beside. Were only the file in place
    // compared, one of the two would raise the conflict again and might add another copy.
    ToolRun const again = collect({ first, second });
    QCOMPARE(again.lines().last(),
        QStringLiteral("Архивов: 2, новых: 0, уже собранных: 2, обновлённых: 0, отказано: 0."));
    QCOMPARE(contentsBelow(m_into), before);
}

void TestOrganiserCollect::foldersOfArchivesAreCollectedInNameOrder()
{
    // "b" is made before "a" on purpose, so that an order by creation would differ from the order
    // by name that is expected.
    QString const b
        = handIn(QStringLiteral("b"), QStringLiteral("Б"), { { m_a, { 1, QStringLiteral("б") } } });
    QString const a
        = handIn(QStringLiteral("a"), QStringLiteral("А"), { { m_a, { 1, QStringLiteral("а") } } });

    // Both archives lie in handins/, so the folder of either one stands for both.
    ToolRun const run = collect({ QFileInfo(a).path() });

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines().mid(0, 2),
        (QStringList { line(a, QStringLiteral("новый: «А», раздел «Конфликты», ответов: 1")),
            line(b, QStringLiteral("новый: «Б», раздел «Конфликты», ответов: 1")) }));
}

// `fault` is a key: the test picks the way to build the archive by comparing this string, so a new
// row needs a branch of its own there. `reason` is what must follow "отказано: ".
void TestOrganiserCollect::badArchivesAreRefusedWithTheReason_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a document changed after the manifest was written")
        << "changed document"
        << QStringLiteral(
               "документы не совпадают с описью: документ «s1 Кейс1 Ответ.html» не совпадает с описью");
    // The %1 is left open here: the case's id is made in init(), after this table is filled, so
    // the test puts it in.
    QTest::newRow("an answer whose version differs from the manifest")
        << "changed version"
        << QStringLiteral(
               "документы не совпадают с описью: ответ на кейс %1: в описи версия 1, в решении 1048576");
    QTest::newRow("an entry that climbs out of the folder")
        << "zip slip" << QStringLiteral("элемент «../evil.html» ведёт за пределы папки или является ссылкой");
    QTest::newRow("an entry that is a symbolic link")
        << "link entry" << QStringLiteral("элемент «link.html» ведёт за пределы папки или является ссылкой");
    QTest::newRow("a file that is no zip archive") << "no zip" << QStringLiteral("архив не читается");
    QTest::newRow("an archive without a solution file")
        << "no solution" << QStringLiteral("в архиве нет файла решения (*.kvsol)");
    QTest::newRow("a user name that would climb out of the collection")
        << "bad user" << QStringLiteral("имя пользователя «..» не может стать именем папки");
    QTest::newRow("an answer without its document")
        << "missing document" << QStringLiteral("нет документа ответа «s1 Кейс1 Ответ.html»");
}

void TestOrganiserCollect::badArchivesAreRefusedWithTheReason()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QString const user = QStringLiteral("Иванова Мария");
    QString archive = m_training->filePath(QStringLiteral("handins/bad.zip"));
    QDir().mkpath(QFileInfo(archive).path());
    // A well-formed solution without answers. The hand-made archives carry it so that the refusal
    // comes from the entry added beside it and not from a missing solution file.
    QByteArray const solutionFile = QStringLiteral(R"({"sectionId": "%1", "userName": "%2", "answers": []})")
                                        .arg(m_section.id.toString(), user)
                                        .toUtf8();
    if (fault == QLatin1String("changed document") || fault == QLatin1String("changed version")
        || fault == QLatin1String("missing document")) {
        // Where addSolution() puts the solution for this root: user, then section id.
        QString const folder
            = m_training->filePath(QStringLiteral("learners/x/") + user + QStringLiteral("/s1"));
        Solution solution = m_training->addSolution(m_training->filePath(QStringLiteral("learners/x")), user,
            m_section, { { m_a, { 1, QStringLiteral("Ответ") } } });
        // Describing the solution before it is damaged is the point of these rows: the manifest
        // records the state that the folder then no longer matches.
        HandInManifest const manifest = HandInManifest::describe(solution, m_section.name);
        QVERIFY(writeJSON(folder + QLatin1Char('/') + handInManifestFileName(), manifest.toJson()));
        if (fault == QLatin1String("changed document")) {
            QVERIFY(writeFile(
                folder + QLatin1Char('/') + m_a.answerFileName, htmlDocument(QStringLiteral("Подмена"))));
        } else if (fault == QLatin1String("changed version")) {
            // The manifest keeps version 1 while the saved solution file now says final, which is
            // the pair of numbers in the expected message.
            solution.answers[0].markAsFinal();
            QVERIFY(solution.save());
            reason = reason.arg(m_a.id.toString());
        } else {
            // The solution still lists the answer and the manifest still describes its document;
            // the expected reason is the missing document, not a mismatch with the manifest.
            QVERIFY(QFile::remove(folder + QLatin1Char('/') + m_a.answerFileName));
        }
        QVERIFY(compress(folder, archive));
    } else if (fault == QLatin1String("zip slip")) {
        QVERIFY(writeZip(archive,
            { { QStringLiteral("s1.kvsol"), solutionFile },
                { QStringLiteral("../evil.html"), "<p>x</p>" } }));
    } else if (fault == QLatin1String("link entry")) {
        QVERIFY(writeZip(archive,
            { { QStringLiteral("s1.kvsol"), solutionFile },
                { QStringLiteral("link.html"), "/etc/passwd", true } }));
    } else if (fault == QLatin1String("no zip")) {
        // The bytes begin with the signature of a zip entry, so a look at the first four bytes
        // wouldn't tell this file from an archive; it fails when read.
        QVERIFY(writeFile(archive, "PK\x03\x04 but nothing more"));
    } else if (fault == QLatin1String("no solution")) {
        QVERIFY(writeZip(archive, { { QStringLiteral("notes.txt"), "hello" } }));
    } else if (fault == QLatin1String("bad user")) {
        // The user name becomes "..", which as a folder below `m_into` would lead to its parent.
        // The copy keeps the constant `solutionFile` as it is.
        QByteArray const climbing = QByteArray(solutionFile).replace(user.toUtf8(), "..");
        QVERIFY(writeZip(archive, { { QStringLiteral("s1.kvsol"), climbing } }));
    }

    ToolRun const run = collect({ archive });

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(),
        (QStringList { line(archive, QStringLiteral("отказано: ") + reason),
            QStringLiteral("Архивов: 1, новых: 0, уже собранных: 0, обновлённых: 0, отказано: 1.") }));
    // A refused archive leaves nothing behind, not even an empty user folder or a hidden working
    // folder.
    QVERIFY(QDir(m_into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // This is where "../evil.html" would land if it were unpacked straight into `m_into`, one
    // level up in the fixture's folder.
    QVERIFY(!QFileInfo::exists(m_training->filePath(QStringLiteral("evil.html"))));
}

// Two flags make four rows, and the reason follows `collectedBefore` alone: within one hand-in the
// solution file contradicts itself, while a later one clashes with what is held. Whether the
// section knows the other case makes no difference.
void TestOrganiserCollect::answersNamingAnotherAnswersDocumentAreRefused_data()
{
    QTest::addColumn<bool>("collectedBefore");
    QTest::addColumn<bool>("toAnUnknownCase");
    QTest::addColumn<QString>("reason");
    QString const shared = QStringLiteral(
        "в файле решения два ответа называют один документ или ответ называет сам файл решения");
    QString const another
        = QStringLiteral("документ «s1 Кейс1 Ответ.html» принадлежит уже собранному ответу на другой кейс");
    QTest::newRow("a first hand-in whose answer to another case names the entered answer's document")
        << false << false << shared;
    QTest::newRow("a first hand-in whose answer to an unknown case names the entered answer's document")
        << false << true << shared;
    QTest::newRow("a later hand-in whose answer to another case names the collected answer's document")
        << true << false << another;
    QTest::newRow("a later hand-in whose answer to an unknown case names the collected answer's document")
        << true << true << another;
}

// An answer's document belongs to its case: an entered answer is never replaced by another text.
void TestOrganiserCollect::answersNamingAnotherAnswersDocumentAreRefused()
{
    QFETCH(bool, collectedBefore);
    QFETCH(bool, toAnUnknownCase);
    QFETCH(QString, reason);
    QString const user = QStringLiteral("Петров Пётр");
    QString const entered
        = handIn(QStringLiteral("1"), user, { { m_a, { FinalVersion, QStringLiteral("Итог А") } } });
    // The entered answer is collected first only in the "later hand-in" rows; in the others the
    // collection is still empty and `before` is an empty list.
    if (collectedBefore)
        QCOMPARE(collect({ entered }).exitCode, 0);
    QStringList const before = contentsBelow(m_into);
    Case naming = toAnUnknownCase ? Case::createCase() : m_b;
    // The answer belongs to another case but names the document of `m_a`, so filing it by file
    // name would overwrite the entered text.
    naming.answerFileName = m_a.answerFileName;
    Answers answers { { naming, { 6, QStringLiteral("Подмена") } } };
    // With nothing collected yet, the clash has to lie inside the one archive, so the entered
    // answer goes in as well.
    if (!collectedBefore)
        answers.prepend({ m_a, { FinalVersion, QStringLiteral("Итог А") } });
    QString const broken = handIn(QStringLiteral("2"), user, answers);
    QVERIFY(!broken.isEmpty());

    ToolRun const run = collect({ broken });

    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(),
        (QStringList { line(broken, QStringLiteral("отказано: ") + reason),
            QStringLiteral("Архивов: 1, новых: 0, уже собранных: 0, обновлённых: 0, отказано: 1.") }));
    // A refusal has to come before any file is moved, or the entered answer could already be gone.
    QCOMPARE(contentsBelow(m_into), before);
}

// Let N be MaxSolutionAnswers and count the solution file, the documents and the manifest. The
// first row has N + 2 files and passes. N + 1 answers without a manifest also make N + 2 files, so
// the archive unpacks and is refused for its answers. With the manifest there are N + 3, and the
// unpacking itself refuses it. Hence the two reasons for the same number of answers.
void TestOrganiserCollect::handInsAreTakenUpToTheAnswerLimit_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("withManifest");
    QTest::addColumn<QString>("result");
    QTest::newRow("a hand-in of the most answers is collected")
        << MaxSolutionAnswers << true
        << QStringLiteral("новый: «Петров Пётр», раздел «Конфликты», ответов: %1").arg(MaxSolutionAnswers);
    QTest::newRow("a hand-in of one answer more is refused for its answers")
        << MaxSolutionAnswers + 1 << false
        << QStringLiteral(
               "отказано: в файле решения больше ответов, чем бывает кейсов в разделе (не более %1)")
               .arg(MaxSolutionAnswers);
    QTest::newRow("a hand-in of one answer more with its manifest is refused for its entries")
        << MaxSolutionAnswers + 1 << true
        << QStringLiteral("отказано: архив распаковывается в слишком много данных");
}

void TestOrganiserCollect::handInsAreTakenUpToTheAnswerLimit()
{
    QFETCH(int, answers);
    QFETCH(bool, withManifest);
    QFETCH(QString, result);
    QString const user = QStringLiteral("Петров Пётр");
    QString const archive = handIn(QStringLiteral("many"), user, manyAnswers(answers), withManifest);
    QVERIFY(!archive.isEmpty());

    ToolRun const run = collect({ archive });

    bool const taken = answers <= MaxSolutionAnswers;
    QCOMPARE(run.exitCode, taken ? 0 : 1);
    // value(0) gives an empty string if nothing was printed, so the comparison fails with a
    // message where first() would stop the program.
    QCOMPARE(run.lines().value(0), line(archive, result));
    // For a refused hand-in collected() finds no solution and returns an empty one, so 0 answers
    // are expected.
    QCOMPARE(collected(user).answers.size(), taken ? answers : 0);
}

// A document unpacked from the archive is moved into the collection, not copied there a second
// time: the bytes written for more answers grow by their documents once.
void TestOrganiserCollect::eachDocumentIsWrittenOnce()
{
    if (bytesWrittenSoFar() < 0)
        QSKIP("only Linux counts the bytes a process and its children write (/proc/self/io)");
    // Long texts make the documents outweigh the lines that each answer adds to the solution file
    // and the manifest; with short ones those lines would spoil the ratio checked at the end.
    QString const text = QString(2000, QChar(0x0436));
    // Two sizes, so that what a run writes regardless of the number of answers drops out when one
    // result is subtracted from the other.
    int const sizes[] = { 50, 100 };
    qint64 written[2] = {};
    qint64 documents[2] = {};
    for (int i = 0; i < 2; ++i) {
        QString const archive = handIn(QStringLiteral("size%1").arg(sizes[i]),
            QStringLiteral("Ученик %1").arg(sizes[i]), manyAnswers(sizes[i], text));
        QVERIFY(!archive.isEmpty());
        // Read after handIn(), so that making and zipping the learner's folder isn't counted: the
        // difference covers the collecting alone.
        qint64 const before = bytesWrittenSoFar();
        QCOMPARE(collect({ archive }).exitCode, 0);
        written[i] = bytesWrittenSoFar() - before;
        Solution const solution = collected(QStringLiteral("Ученик %1").arg(sizes[i]));
        QCOMPARE(solution.answers.size(), sizes[i]);
        // The sizes are taken from the collected files, not from the text, since the HTML around
        // the text is written too.
        for (Answer const& answer : solution.answers)
            documents[i] += QFileInfo(solution.dir().absoluteFilePath(answer.fileName)).size();
    }
    // These are the figures for 50 further answers. If their documents came to 200 000 bytes, from
    // 200 000 up to just under 300 000 written would pass, and a second copy, at 400 000 or more,
    // would not.
    qint64 const moreWritten = written[1] - written[0];
    qint64 const moreDocuments = documents[1] - documents[0];
    // Each document once, with the answers' lines in the solution file and the manifest; a second
    // copy of each would double it.
    QVERIFY2(moreWritten >= moreDocuments && moreWritten < moreDocuments * 3 / 2,
        qPrintable(QStringLiteral("%1 bytes written for %2 bytes of documents")
                       .arg(moreWritten)
                       .arg(moreDocuments)));
}

// `named` tells whether the path is given on the command line or found by searching its folder;
// the two ways must refuse alike. An empty `reason` marks the row in which nothing is refused.
void TestOrganiserCollect::archivesThatAreNoRegularFilesAreRefusedWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("reason");
    QString const notAFile = QStringLiteral("это не обычный файл, а канал, устройство или ссылка на них");
    // The limit comes from handInLimits(), in whole megabytes as the message prints it, so raising
    // it needs no change here.
    QString const tooLarge = QStringLiteral("архив слишком большой (больше %1 МБ)")
                                 .arg(handInLimits().archiveBytes() / (1024 * 1024));
    QTest::newRow("a named pipe given by name is refused") << HostileFile::Pipe << true << notAFile;
    QTest::newRow("a named pipe in a folder of archives is refused")
        << HostileFile::Pipe << false << notAFile;
    QTest::newRow("a link to a pipe given by name is refused") << HostileFile::LinkToPipe << true << notAFile;
    QTest::newRow("a link to a pipe in a folder of archives is refused")
        << HostileFile::LinkToPipe << false << notAFile;
    QTest::newRow("a link to the endless device in a folder of archives is refused")
        << HostileFile::LinkToZero << false << notAFile;
    QTest::newRow("an archive far larger than any hand-in is refused unread")
        << HostileFile::Oversize << false << tooLarge;
    // A folder called bad.zip isn't counted as an archive: the summary expects 1 archive, not 2.
    QTest::newRow("a folder named like an archive is searched, not opened")
        << HostileFile::Folder << false << QString();
}

// The run returns, says why the archive is refused and collects the good one beside it.
void TestOrganiserCollect::archivesThatAreNoRegularFilesAreRefusedWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    QFETCH(bool, named);
    QFETCH(QString, reason);
    // Pipes, devices and links to them can't be made everywhere; the other kinds still run on such
    // systems.
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const good = handIn(QStringLiteral("good"), QStringLiteral("Иванова Мария"),
        { { m_a, { FinalVersion, QStringLiteral("Ответ") } } });
    QVERIFY(!good.isEmpty());
    QString const bad = m_training->filePath(QStringLiteral("handins/bad.zip"));
    // The size limit and the first bytes are handed to the helper so that the file fits the kind
    // asked for: the oversize one is measured against the limit for archives.
    QVERIFY(makeHostileFile(kind, bad, handInLimits().archiveBytes(), "PK\x03\x04"));

    // Both forms visit bad.zip before good.zip, the first by argument order and the second by name
    // order, so one list of expected lines serves for both.
    ToolRun const run = collect(named ? QStringList { bad, good } : QStringList { QFileInfo(good).path() });

    QString const filed
        = line(good, QStringLiteral("новый: «Иванова Мария», раздел «Конфликты», ответов: 1"));
    if (reason.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(),
            (QStringList { filed,
                QStringLiteral("Архивов: 1, новых: 1, уже собранных: 0, обновлённых: 0, отказано: 0.") }));
    } else {
        // One refused archive makes the exit code 1, yet the good one after it is still filed: the
        // code doesn't say that nothing was collected.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines(),
            (QStringList { line(bad, QStringLiteral("отказано: ") + reason), filed,
                QStringLiteral("Архивов: 2, новых: 1, уже собранных: 0, обновлённых: 0, отказано: 1.") }));
    }
    QCOMPARE(collected(QStringLiteral("Иванова Мария")).finalAnswersNum(), 1);
}

// No `reason` column is needed: whatever the kind, the hand-in is expected to be filed as new with
// exit code 0.
void TestOrganiserCollect::heldSolutionThatIsNoRegularFileIsPassedOverWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::newRow("a named pipe in the collected solution's place") << HostileFile::Pipe;
    QTest::newRow("a link to a pipe in the collected solution's place") << HostileFile::LinkToPipe;
    QTest::newRow("a link to the endless device in the collected solution's place")
        << HostileFile::LinkToZero;
    QTest::newRow("a folder in the collected solution's place") << HostileFile::Folder;
    QTest::newRow("a file larger than any solution in the collected solution's place")
        << HostileFile::Oversize;
}

// What stands where the collected solution would be is no solution: it is left as it is, and the
// hand-in is filed as new beside it.
void TestOrganiserCollect::heldSolutionThatIsNoRegularFileIsPassedOverWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const user = QStringLiteral("Петров Пётр");
    QString const archive
        = handIn(QStringLiteral("petrov"), user, { { m_a, { FinalVersion, QStringLiteral("Ответ") } } });
    QVERIFY(!archive.isEmpty());
    // The very path at which the solution file of this user and section would be held, so the tool
    // comes upon it when it looks for an earlier hand-in.
    QString const held = m_into + QLatin1Char('/') + user + QStringLiteral("/s1/s1.kvsol");
    // The limit here is the one for record files, not for archives, because the file stands in for
    // a solution file.
    QVERIFY(makeHostileFile(kind, held, MaxRecordFileSize, "{"));
    // Remembers where a link points, or an empty string for the other kinds, so that a link
    // replaced or redirected by the run is noticed below.
    QString const kindBefore = QFileInfo(held).isSymLink() ? QFileInfo(held).symLinkTarget() : QString();

    ToolRun const run = collect({ archive });

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines(),
        (QStringList { line(archive, QStringLiteral("новый: «Петров Пётр», раздел «Конфликты», ответов: 1")),
            QStringLiteral("Архивов: 1, новых: 1, уже собранных: 0, обновлённых: 0, отказано: 0.") }));
    Solution const solution = collected(user);
    QCOMPARE(solution.finalAnswersNum(), 1);
    // The folder s1 is taken, so the hand-in goes to s1_0. collected() still finds a single
    // solution, as what stands in s1 doesn't count as one.
    QCOMPARE(QFileInfo(solution.dirPath).fileName(), QStringLiteral("s1_0"));
    // exists() follows a link and is false when its target is gone, so a link is also asked for by
    // itself.
    QVERIFY(QFileInfo(held).exists() || QFileInfo(held).isSymLink());
    QCOMPARE(QFileInfo(held).isSymLink() ? QFileInfo(held).symLinkTarget() : QString(), kindBefore);
}

// Supplies main(), which runs the slots of the class. As the class with Q_OBJECT is declared in a
// .cpp file, the moc output has to be included after it, or its meta-object code would be missing
// at link time.
QTEST_MAIN(TestOrganiserCollect)
#include "tst_organisercollect.moc"
