/*
 * Checks how answers reach a shared solutions folder through the functions of SharedPlace, whose
 * remembered state belongs to the whole process. A write goes by what the last load found, so init
 * makes the share and loads it, and a test that plays a restarted client calls forget and load
 * again. storeAnswers or push then does the writing, and sharedOnDisk and sharedDocument read the
 * outcome from the files instead of trusting what the call handed back. The second computer is
 * played by a store made from the hook that runs at the steps of a write.
 */
#include "sharedplace.h"

#include "fileutils.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using SharedPlace::WriteStep;

namespace {

// Used both as the user of the solutions and as the name of the user's folder in the share.
QString const user = QStringLiteral("Иванов Иван");
// Three different whole documents, so a comparison tells whose text ended up in the share. The
// torn ones are made from aText, by cutting it or by putting zeros in its place.
QByteArray const bText = "<html><body><p>Ответ второго компьютера</p></body></html>";
QByteArray const aText = "<html><body><p>Ответ этого компьютера</p></body></html>";
QByteArray const earlierText = "<html><body><p>Ответ, введенный раньше</p></body></html>";

// Who writes the shared solution at a point of this computer's write.
enum class Writer { Store, LoginPush };

} // namespace

// Declared at global scope so that both enums can travel in a QVariant, which the data columns and
// QFETCH need.
Q_DECLARE_METATYPE(WriteStep)
Q_DECLARE_METATYPE(Writer)

// The store into the shared solutions folder, as the share thread runs it: two computers of one
// user writing one shared solution file, folders made and taken, torn copies written again.
class TestSharedStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anotherComputersEnteredAnswerSurvivesEveryPointOfAWrite_data();
    void anotherComputersEnteredAnswerSurvivesEveryPointOfAWrite();
    void lockLeftByAStoppedProgramIsTakenOnceStale();
    void sharedFoldersAreMadeOnlyWhereTheShareIs_data();
    void sharedFoldersAreMadeOnlyWhereTheShareIs();
    void shareReplacedByItsMountPointAfterTheLoginIsNotWritten();
    void sectionFolderIsTheOneThatIsThere_data();
    void sectionFolderIsTheOneThatIsThere();
    void temporaryFilesOfStoppedSavesAreRemovedAtTheNextWrite_data();
    void temporaryFilesOfStoppedSavesAreRemovedAtTheNextWrite();
    void tornSharedTextIsWrittenAgainFromTheWholeLocalOne_data();
    void tornSharedTextIsWrittenAgainFromTheWholeLocalOne();
    void sharedTextLookedAtWhenStagedIsRepairedByThePushThatFollows_data();
    void sharedTextLookedAtWhenStagedIsRepairedByThePushThatFollows();

private:
    QString sharedPath() const { return m_dir->filePath(QStringLiteral("solutions")); }
    // Neither init nor load makes this folder; the first store does, and
    // sharedFoldersAreMadeOnlyWhereTheShareIs depends on that.
    QString userPath() const { return sharedPath() + QLatin1Char('/') + user; }
    SharedPlace::Where where() const { return SharedPlace::Where { sharedPath(), user, QString() }; }
    // The local solution of the section in its own folder, with final answers of the given texts
    // to the first cases.
    Solution localSolution(QList<QByteArray> const& finalTexts) const;
    // False when the user's folder cannot be listed. Called again after forget, it plays a new
    // login.
    bool load();
    // The index picks the case from m_cases and also gives the file its name, such as answer1.html
    // for 1; localSolution numbers its files the same way.
    bool store(int caseIndex, QByteArray const& text);
    // A default Solution when the share holds none for the section.
    Solution sharedOnDisk() const;
    QByteArray sharedDocument(int caseIndex) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    Section m_section;
    // In the test with two writers, case 0 is answered by this computer, case 1 by the other one,
    // and case 2 before both.
    QList<QUuid> m_cases;
};

void TestSharedStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The share has to be there before the load below, because later stores are made only where it
    // was found.
    QVERIFY(QDir().mkpath(sharedPath()));
    m_section = Section();
    m_section.id = QUuid::createUuid();
    // No test writes this file. Only its name matters here: it reappears in the solution file
    // Раздел.kvsol and in the solution folder.
    m_section.filePath = m_dir->filePath(QStringLiteral("sections/Раздел.kvsec"));
    m_cases = { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
    SharedPlace::forget();
    // With these times a store that meets a held lock gives up and does not take it over, as the
    // rows with the lock held expect. The test of a stale lock sets others.
    SharedPlace::setLockTimesForTests(300, 60000);
    // As at the login: what is written later is written where the share was then.
    QVERIFY(load());
}

void TestSharedStore::cleanup()
{
    // The hook refers to locals of the test that set it, so it must not outlast that test.
    SharedPlace::setWriteStepHookForTests(nullptr);
    SharedPlace::setLockTimesForTests(10000, 8000);
    SharedPlace::forget();
    m_dir.reset();
}

// Answers the first cases in order, one for each text, so at most as many texts as m_cases has
// entries. The solution is saved with its documents beside it, as push needs both.
Solution TestSharedStore::localSolution(QList<QByteArray> const& finalTexts) const
{
    Solution local = Solution::createSolution(m_section);
    local.userName = user;
    local.dirPath = m_dir->filePath(QStringLiteral("local"));
    QDir().mkpath(local.dirPath);
    for (int i = 0; i < finalTexts.size(); ++i) {
        Answer answer;
        answer.caseId = m_cases.at(i);
        answer.fileName = QStringLiteral("answer%1.html").arg(i);
        answer.version = FinalVersion;
        writeFile(local.dir().filePath(answer.fileName), finalTexts.at(i));
        local.answers.append(answer);
    }
    local.save();
    return local;
}

// The login's reading of the share: the user folder listed, then each solution folder read.
bool TestSharedStore::load()
{
    QStringList folders;
    QList<QUuid> found;
    bool isFolder = false;
    if (!SharedPlace::list(where(), folders, found, isFolder))
        return false;
    // qAsConst keeps the loop from detaching the list, which is not const.
    for (QString const& folder : qAsConst(folders))
        SharedPlace::loadFolder(where(), folder, found);
    return true;
}

// An entered answer to the case as "Ввести ответ" stores it from a local solution that holds it.
bool TestSharedStore::store(int caseIndex, QByteArray const& text)
{
    // The local solution is new and holds no answers; what is to be stored comes in the
    // WrittenAnswer alone. Answers stored earlier can therefore survive only by being merged from
    // the shared file.
    Solution local = Solution::createSolution(m_section);
    local.userName = user;
    // With true here the answer comes back as a final one in sharedDocument.
    SharedPlace::WrittenAnswer const written { m_cases.at(caseIndex),
        QStringLiteral("answer%1.html").arg(caseIndex), true, text };
    Solution shared;
    return SharedPlace::storeAnswers(where(), local, { written }, shared);
}

// Reads the files afresh on each call, so it shows what another computer would find, whatever
// SharedPlace remembers.
Solution TestSharedStore::sharedOnDisk() const
{
    for (Solution const& solution : Solution::findAll(userPath()))
        if (solution.sectionId == m_section.id)
            return solution;
    return Solution();
}

// Gives the document of a final answer, the word "interim" for one that is not final, and a null
// array when the case has no answer. "interim" equals none of the test texts, so such an answer
// fails each comparison.
QByteArray TestSharedStore::sharedDocument(int caseIndex) const
{
    Solution const shared = sharedOnDisk();
    for (Answer const& answer : shared.answers)
        if (answer.caseId == m_cases.at(caseIndex))
            return answer.isFinal() ? fileBytes(shared.dir().filePath(answer.fileName))
                                    : QByteArray("interim");
    return QByteArray();
}

void TestSharedStore::anotherComputersEnteredAnswerSurvivesEveryPointOfAWrite_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<WriteStep>("step");
    // Whether the other computer's store gets through: not while this one holds the lock.
    QTest::addColumn<bool>("otherStored");
    struct Point {
        char const* name;
        WriteStep step;
        bool otherStored;
    };
    // Only the first point lies before the lock, so only there does the other computer's store
    // succeed. With two writers for each of the five points this makes ten rows.
    Point const points[] = {
        { "before the lock is taken, after the copy it builds on was read at login", WriteStep::Starting,
            true },
        { "once the lock is taken", WriteStep::Locked, false },
        { "once the solution file is read afresh", WriteStep::Read, false },
        { "once the merge is saved", WriteStep::Saved, false },
        { "once the save is read back", WriteStep::Verified, false },
    };
    for (Point const& point : points) {
        QTest::newRow(qPrintable(
            QStringLiteral("a store, the other computer storing %1").arg(QString::fromUtf8(point.name))))
            << Writer::Store << point.step << point.otherStored;
        QTest::newRow(qPrintable(
            QStringLiteral("a login push, the other computer storing %1").arg(QString::fromUtf8(point.name))))
            << Writer::LoginPush << point.step << point.otherStored;
    }
}

// Every answer a store reported stored is in the share afterwards, whatever came in between; the
// one the other computer entered before both is never lost.
void TestSharedStore::anotherComputersEnteredAnswerSurvivesEveryPointOfAWrite()
{
    QFETCH(Writer, writer);
    QFETCH(WriteStep, step);
    QFETCH(bool, otherStored);
    // An answer that both writers have to leave alone. The forget and load after it give this
    // computer a remembered copy that holds this answer but not the one the other computer is
    // about to store.
    QVERIFY(store(2, earlierText));
    SharedPlace::forget();
    QVERIFY(load());
    Solution const local = localSolution({ aText });

    bool fired = false;
    bool otherResult = false;
    SharedPlace::setWriteStepHookForTests([&](WriteStep reached) {
        // The store made below goes through the same steps and calls this hook again. The flag is
        // set before that store, or it would start itself over and over at the same step.
        if (fired || reached != step)
            return;
        fired = true;
        // Runs to its end before the outer write goes on, so the other computer's store falls
        // exactly at the chosen step.
        otherResult = store(1, bText);
    });
    Solution shared;
    bool const written = writer == Writer::Store
        ? SharedPlace::storeAnswers(where(), local,
            { SharedPlace::WrittenAnswer { m_cases.at(0), QStringLiteral("answer0.html"), true, aText } },
            shared)
        : SharedPlace::push(where(), local, SharedPlace::Merge::UnlessEqual, shared);
    // Taken away before the checks, together with its references to the locals above.
    SharedPlace::setWriteStepHookForTests(nullptr);

    // Had the step not been reached, the other computer would not have written and the row would
    // prove nothing.
    QVERIFY(fired);
    QVERIFY(written);
    QCOMPARE(otherResult, otherStored);
    QCOMPARE(sharedDocument(0), aText);
    // In the row before the lock, bText was stored after the load, so the outer write can keep it
    // only by merging into the file as it is now. In the other rows that store was refused, and
    // the case has no answer.
    QCOMPARE(sharedDocument(1), otherStored ? bText : QByteArray());
    QCOMPARE(sharedDocument(2), earlierText);
    // The lock must not outlive the write, or the next one would have to wait for it to become
    // stale.
    QVERIFY(!QFileInfo::exists(sharedOnDisk().dir().filePath(QStringLiteral("Раздел.kvsol.lock"))));
}

void TestSharedStore::lockLeftByAStoppedProgramIsTakenOnceStale()
{
    // This first store makes the solution folder, so that there is a place to plant the lock in.
    QVERIFY(store(0, earlierText));
    QString const lock = sharedOnDisk().dir().filePath(QStringLiteral("Раздел.kvsol.lock"));
    QVERIFY(writeFile(lock, "{00000000-0000-0000-0000-000000000001} killed"));
    // Now a store outwaits the leftover lock and takes it, where the times set by init would make
    // it give up.
    SharedPlace::setLockTimesForTests(5000, 100);

    QVERIFY(store(1, bText));

    QCOMPARE(sharedDocument(0), earlierText);
    QCOMPARE(sharedDocument(1), bText);
    QVERIFY(!QFileInfo::exists(lock));
    // The solution file and two answer documents make 3. Hidden files are counted too, so a
    // remnant of the lock under another name would show.
    QCOMPARE(QDir(sharedOnDisk().dirPath).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestSharedStore::sharedFoldersAreMadeOnlyWhereTheShareIs_data()
{
    QTest::addColumn<bool>("solutionsFolderAtStore");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the solutions folder is there: the user's folder is made by the store") << true << true;
    QTest::newRow("the solutions folder went away: nothing is made") << false << false;
}

void TestSharedStore::sharedFoldersAreMadeOnlyWhereTheShareIs()
{
    QFETCH(bool, solutionsFolderAtStore);
    QFETCH(bool, stored);
    QVERIFY(load());
    // The login reads the share and makes nothing in it.
    QVERIFY(!QFileInfo::exists(userPath()));
    // The share goes away after the load, as when a network folder is unmounted during a session.
    if (!solutionsFolderAtStore)
        QVERIFY(QDir(sharedPath()).removeRecursively());

    QCOMPARE(store(0, aText), stored);
    // The user's folder exists just when the store succeeded. Making the missing path anew would
    // put the answers into a plain local folder that merely has the share's name.
    QCOMPARE(QFileInfo::exists(userPath()), stored);
    QCOMPARE(QFileInfo::exists(sharedPath()), solutionsFolderAtStore);
}

// The share is reached through a link here, standing for a mount point: mounted at the login,
// a plain local folder afterwards.
void TestSharedStore::shareReplacedByItsMountPointAfterTheLoginIsNotWritten()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("A file system of its own for the share needs a tmpfs mount, which needs root.");
    QString const mountPoint = m_dir->filePath(QStringLiteral("mountpoint"));
    QVERIFY(QDir().mkpath(mountPoint));
    // The folder made by init has to go first, because QFile::link does not replace an existing
    // entry.
    QVERIFY(QDir(sharedPath()).removeRecursively());
    QVERIFY(QFile::link(disk.path(), sharedPath()));
    // The load in init saw the plain folder; this one makes the mounted disk the share that was
    // found at the login.
    QVERIFY(load());
    // Removing the link leaves its target alone. The same path then leads to the empty mount
    // point, so a check that the path exists would not notice the change.
    QVERIFY(QFile::remove(sharedPath()));
    QVERIFY(QFile::link(mountPoint, sharedPath()));

    QVERIFY(!store(0, aText));

    // Neither side may have received anything, not even an empty user folder.
    QVERIFY(QDir(mountPoint).isEmpty());
    QVERIFY(QDir(disk.path()).isEmpty());
}

void TestSharedStore::sectionFolderIsTheOneThatIsThere_data()
{
    QTest::addColumn<QStringList>("solutionFolders");
    QTest::addColumn<QStringList>("emptyFolders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a folder left empty by a stopped first store is taken")
        << QStringList() << QStringList { QStringLiteral("Раздел") } << QStringLiteral("Раздел");
    QTest::newRow("a solution another computer made since the login is merged into")
        << QStringList { QStringLiteral("Раздел") } << QStringList() << QStringLiteral("Раздел");
    // Both folders hold a solution of the same section. Computers that follow the name order come
    // to the same folder, so the answers are not split between the two.
    QTest::newRow("of two made at once the first in name order is merged into")
        << QStringList { QStringLiteral("Раздел_0"), QStringLiteral("Раздел_1") } << QStringList()
        << QStringLiteral("Раздел_0");
}

void TestSharedStore::sectionFolderIsTheOneThatIsThere()
{
    QFETCH(QStringList, solutionFolders);
    QFETCH(QStringList, emptyFolders);
    QFETCH(QString, expected);
    // The folders are made after this load, so the store meets folders that the login did not see.
    QVERIFY(load());
    for (QString const& name : emptyFolders)
        QVERIFY(QDir().mkpath(userPath() + QLatin1Char('/') + name));
    for (QString const& name : solutionFolders) {
        Solution made = Solution::createSolution(m_section);
        made.userName = user;
        made.dirPath = userPath() + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(made.dirPath));
        QVERIFY(made.save());
    }
    // Taken before the store and compared after it: the store has to use a folder that is there
    // and add none.
    QStringList const before = QDir(userPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    QVERIFY(store(0, aText));

    QCOMPARE(QDir(userPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    QCOMPARE(fileBytes(userPath() + QLatin1Char('/') + expected + QStringLiteral("/answer0.html")), aText);
    // And the next login takes that one too.
    SharedPlace::forget();
    QVERIFY(load());
    QVERIFY(store(1, bText));
    // answer1.html has to land beside answer0.html, so a login that sees all the folders from the
    // start makes the same choice as the store before it.
    QCOMPARE(fileBytes(userPath() + QLatin1Char('/') + expected + QStringLiteral("/answer1.html")), bText);
}

void TestSharedStore::temporaryFilesOfStoppedSavesAreRemovedAtTheNextWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<bool>("removed");
    // The names are those of a known file followed by a dot and six characters, the form QSaveFile
    // gives its temporary files.
    QTest::newRow("an old temporary file of the solution file")
        << QStringLiteral("Раздел.kvsol.mtGYlu") << 10 << true;
    QTest::newRow("an old temporary file of an answer document")
        << QStringLiteral("answer0.html.Ab12Cd") << 10 << true;
    QTest::newRow("a fresh one, which a running save may still use")
        << QStringLiteral("Раздел.kvsol.mtGYlu") << 0 << false;
    // The age and the ending fit here, but notes.txt is no file of the solution, so this one has
    // to stay.
    QTest::newRow("an old file of another name") << QStringLiteral("notes.txt.Ab12Cd") << 10 << false;
}

void TestSharedStore::temporaryFilesOfStoppedSavesAreRemovedAtTheNextWrite()
{
    QFETCH(QString, name);
    QFETCH(int, ageMinutes);
    QFETCH(bool, removed);
    // Makes the solution folder in which the leftover is then placed.
    QVERIFY(store(0, earlierText));
    QString const leftover = sharedOnDisk().dir().filePath(name);
    {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("{") == 1);
        // Written out first: the close would otherwise set the time again.
        QVERIFY(file.flush());
        // An age of 10 sets the time 600 seconds back; an age of 0 leaves it at the present.
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTimeUtc().addSecs(-60 * ageMinutes), QFileDevice::FileModificationTime));
    }
    // As after the restart of a client that was killed while saving.
    SharedPlace::forget();
    QVERIFY(load());

    // The clearing away is part of an ordinary store, which has to replace the text of the same
    // case as well.
    QVERIFY(store(0, aText));

    QCOMPARE(QFileInfo::exists(leftover), !removed);
    QCOMPARE(sharedDocument(0), aText);
}

void TestSharedStore::tornSharedTextIsWrittenAgainFromTheWholeLocalOne_data()
{
    QTest::addColumn<QByteArray>("sharedText");
    QTest::addColumn<QByteArray>("localText");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("equalAnswers");
    QByteArray const cut = aText.left(aText.size() / 2);
    // As long as aText, so the length alone cannot show that this is no document.
    QByteArray const zeros(aText.size(), '\0');
    // When false, the share also holds an answer the local solution lacks, so the push has to
    // merge. Four texts in both situations make eight rows.
    for (bool equal : { true, false }) {
        QString const how
            = equal ? QStringLiteral("at the login") : QStringLiteral("at a transfer that merges");
        auto row = [&how](char const* what) {
            return (QString::fromUtf8(what) + QLatin1Char(' ') + how).toUtf8();
        };
        QTest::newRow(row("the shared text cut short is written again").constData())
            << cut << aText << aText << equal;
        QTest::newRow(row("a shared text that is no document is written again").constData())
            << zeros << aText << aText << equal;
        // Being different does not make a text torn: a whole document from another computer must
        // not be overwritten.
        QTest::newRow(row("a whole different shared text stays").constData())
            << bText << aText << bText << equal;
        // Neither text is whole here. The shared one is half of aText and the local one only its
        // first 10 bytes, so overwriting would lose more than it repairs.
        QTest::newRow(row("a longer shared text stays over a shorter local one").constData())
            << cut << aText.left(10) << cut << equal;
    }
}

void TestSharedStore::tornSharedTextIsWrittenAgainFromTheWholeLocalOne()
{
    QFETCH(QByteArray, sharedText);
    QFETCH(QByteArray, localText);
    QFETCH(QByteArray, expected);
    QFETCH(bool, equalAnswers);
    QVERIFY(store(0, aText));
    if (!equalAnswers)
        QVERIFY(store(1, bText));
    // Only the document is replaced; the solution file still lists the answer as before, so the
    // damage shows in the text alone.
    QVERIFY(writeFile(sharedOnDisk().dir().filePath(QStringLiteral("answer0.html")), sharedText));
    SharedPlace::forget();
    QVERIFY(load());
    Solution const local = localSolution({ localText });

    Solution shared;
    // In the rows with equal answers both solutions list the same single answer, so the push has
    // to look at the documents too and not stop at that agreement.
    QVERIFY(SharedPlace::push(where(), local, SharedPlace::Merge::UnlessEqual, shared));

    QCOMPARE(sharedDocument(0), expected);
}

void TestSharedStore::sharedTextLookedAtWhenStagedIsRepairedByThePushThatFollows_data()
{
    QTest::addColumn<QByteArray>("sharedText");
    QTest::addColumn<QByteArray>("expected");
    QByteArray const zeros(aText.size(), '\0');
    // A null array stands for a document that is gone, while QByteArray("") is not null and stands
    // for one that is there with no bytes in it.
    QTest::newRow("a lost shared text is brought back") << QByteArray() << aText;
    QTest::newRow("a shared text of the local size that is no document is written again") << zeros << aText;
    QTest::newRow("an empty shared text is written again") << QByteArray("") << aText;
    QTest::newRow("a whole different shared text stays") << bText << bText;
    QTest::newRow("the same shared text stays") << aText << aText;
}

// The login's agreement: the staging looks at the shared documents once, and the push that
// follows goes by what it found.
void TestSharedStore::sharedTextLookedAtWhenStagedIsRepairedByThePushThatFollows()
{
    QFETCH(QByteArray, sharedText);
    QFETCH(QByteArray, expected);
    QVERIFY(store(0, aText));
    QString const document = sharedOnDisk().dir().filePath(QStringLiteral("answer0.html"));
    // isNull and not isEmpty: the row with an empty text has to write a file of no length instead
    // of removing it.
    QVERIFY(sharedText.isNull() ? QFile::remove(document) : writeFile(document, sharedText));
    SharedPlace::forget();
    QVERIFY(load());
    Solution const local = localSolution({ aText });
    QString staging;
    QVERIFY(SharedPlace::stageForLocal(m_section.id, &local, staging).isValid());
    // The staged folder is removed before the push, so the repair has to take its text from the
    // local solution.
    QVERIFY(QDir(staging).removeRecursively());

    Solution shared;
    QVERIFY(SharedPlace::push(where(), local, SharedPlace::Merge::UnlessEqual, shared));

    QCOMPARE(sharedDocument(0), expected);
}

// Starts without a GUI, since nothing here needs a window, so the tests also run where there is no
// display.
QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
