/*
 * Tests a registry that tracks a user's solutions, looked up by section, in two places: a local
 * data folder and a shared folder that several computers may use. A typical test builds a Section
 * in memory, puts solution files and answer documents on disk by hand, runs a login with
 * loadBothPlaces() or a single registry call, and compares both the returned Solution and the
 * bytes on disk. The registry, the current user and the settings are process-wide state, so init()
 * sets them up and cleanup() puts them back around every test row. A login is resetForTests(),
 * then setCurrentUser(), then loading, in that order, because the reset also drops the user.
 * Shared work that goes through the queue calls back later, so those tests wait for SharedQueue to
 * become idle before they look at the disk.
 */
#include "fileutils.h"
#include "fixtures.h"
#include "settings.h"
#include "sharedqueue.h"
#include "smalldisk.h"
#include "solutionregistry.h"
#include "testfiles.h"

#include "workingfolder.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace SolutionRegistry;

namespace {

// Serves both as the userName inside the solution files and as the name of the user's folder in
// either place. The space and the non-ASCII letters take such names through paths and JSON in
// nearly all the tests.
QString const user = QStringLiteral("Иванов Иван");

// One answer as writeSolution() puts it on disk: an entry in the solution file plus its document.
struct StoredAnswer {
    // Counted from 0 into Section::cases, while the names made by makeSection() count from 1:
    // index 0 is "Кейс1".
    int caseIndex;
    // FinalVersion marks an entered answer; small numbers such as 1 or 5 stand for interim ones
    // and rank below it.
    int version;
    QString text;
};

// Text that is not valid JSON gives an empty object, whose missing values read as an empty string,
// 0 or an empty array. A damaged file therefore shows up as a failed comparison in the caller.
QJsonObject readObject(QString const& path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// Every file below `root` with its size and modification time, to tell whether anything was
// written.
QStringList entriesAndTimes(QString const& root)
{
    // Folders are listed as well as files, so a new empty folder or a changed folder time also
    // counts as a write. The root itself is not in the list.
    QStringList state;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFileInfo const info = it.fileInfo();
        state << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, and two snapshots are compared as whole lists.
    state.sort();
    return state;
}

// The bytes and modification time of a file, to tell whether it was written.
QString fileState(QString const& path)
{
    // The time is added to the bytes so that rewriting a file with the same content is noticed
    // too.
    QFileInfo const info(path);
    return QString::fromLatin1(fileBytes(path).toHex()) + QLatin1Char(' ')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// Gives the files below the root one time long past, so that a later write shows in the
// modification time even when it comes within the same clock tick and leaves the size as it was.
// Folder times stay as they are. Call it after the last preparation on disk and before taking a
// snapshot.
void ageFiles(QString const& root)
{
    QDateTime const old(QDate(2001, 1, 1), QTime(12, 0));
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // setFileTime() works on an open file only, and ReadWrite opens an existing file without
        // truncating it.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(old, QFileDevice::FileModificationTime);
    }
}

// Case id to version, as the solution file on disk says.
QHash<QUuid, int> storedVersions(QString const& solutionFile)
{
    // A case id listed twice collapses into one entry with the last version, so callers that care
    // about the number of answers also compare size(). An entry without a version reads as 0.
    QHash<QUuid, int> versions;
    for (QJsonValue const& value : readObject(solutionFile).value(QStringLiteral("answers")).toArray()) {
        QJsonObject const answer = value.toObject();
        versions.insert(QUuid(answer.value(QStringLiteral("caseId")).toString()),
            answer.value(QStringLiteral("version")).toInt());
    }
    return versions;
}

// Gives bare names, not paths, sorted by name, so the result compares directly with a list of
// expected names.
QStringList subfolders(QString const& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs each private slot as a test, takes its rows from the slot of the same name ending
// in _data, and calls init() and cleanup() around each row. Rows therefore share neither files nor
// registry state.
class TestSolutionRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void localPlaceIsTheLocalDataFolder();
    void sharedPlaceNeedsAnExistingFolder_data();
    void sharedPlaceNeedsAnExistingFolder();
    void bareMountPointOfTheShareIsNotWrittenTo_data();
    void bareMountPointOfTheShareIsNotWrittenTo();
    void userFolderIsMadeForAPlainName();
    void userFolderRefusesNamesThatAreNoPlainFolderName_data();
    void userFolderRefusesNamesThatAreNoPlainFolderName();
    void userFolderRefusesAnUnusableBase();

    void firstSolutionForMakesANumberedFolderOnce_data();
    void firstSolutionForMakesANumberedFolderOnce();
    void nothingIsMadeBeforeTheLogin();
    void storeSolutionRegistersOnlyWhatWasSaved();
    void emptyEntryOfSolutionAtNeverPassesForASolution();

    void loadRegistersOnlyTheUsersOwnSolutions();
    void laterFoundFileForTheSameSectionWins();
    void firstFoundSharedFileForTheSameSectionWins();
    void sharedSolutionIsFoundOnlyInsideTheSharedFolder_data();
    void sharedSolutionIsFoundOnlyInsideTheSharedFolder();
    void unavailableSharedPlaceRefusesEveryCallWithoutTouchingTheDisk_data();
    void unavailableSharedPlaceRefusesEveryCallWithoutTouchingTheDisk();

    void syncTakesTheHigherVersionPerCaseInBothPlaces();
    void syncCopiesASectionKnownInOnePlaceOnly_data();
    void syncCopiesASectionKnownInOnePlaceOnly();
    void syncOfEqualSolutionsWritesNoFile();
    void twoComputersEndWithOneTextForAnswersOfOneVersion_data();
    void twoComputersEndWithOneTextForAnswersOfOneVersion();
    void syncRestoresTheLostDocumentOfAFinalAnswer_data();
    void syncRestoresTheLostDocumentOfAFinalAnswer();
    void restoreFinalDocumentCopiesOneCaseOnly();
    void syncNeverPutsASharedAnswerInAnotherAnswersPlace_data();
    void syncNeverPutsASharedAnswerInAnotherAnswersPlace();
    void transferMakesTheSharedSolutionFromTheLocalOne();

private:
    Section makeSection(QString const& baseName, int caseCount) const;
    // Writes the section's solution file for `userName` and its answer documents into `folder`.
    void writeSolution(QString const& folder, Section const& section, QString const& userName,
        QList<StoredAnswer> const& answers) const;
    // Composes the path and makes nothing. It points below the test's own folder, so it does not
    // fit the computers of logInOn(), which have a localData folder each.
    QString localUserFolder() const { return m_dir->filePath(QStringLiteral("localData/") + user); }
    // Logs in on the computer whose working folder is `computer` below the test's folder, as a
    // fresh start of the client there does, and leaves the registry as it was before.
    bool logInOn(QString const& computer) const;
    QString sharedUserFolder() const { return m_dir->filePath(QStringLiteral("shared/") + user); }

    // Held by pointer so that init() can make a new folder for each row and cleanup() can choose
    // the moment it goes away.
    std::unique_ptr<WorkingFolder> m_dir;
    // The solutions path from before the test, put back by cleanup() because settings() outlives
    // the test.
    QString m_previousSolutionsPath;
};

// Leaves a user set but nothing loaded: each test decides for itself what lies on disk before it
// calls loadBothPlaces() or loadSolutions().
void TestSolutionRegistry::init()
{
    m_dir = std::make_unique<WorkingFolder>();
    m_previousSolutionsPath = settings().solutionsPath;
    // The relative path here and the absolute one below must name one folder, which relies on
    // WorkingFolder being the current folder. The setting is absolute so that it still leads to
    // the same share when logInOn() changes the current folder.
    QDir().mkdir(QStringLiteral("shared"));
    settings().solutionsPath = m_dir->filePath(QStringLiteral("shared"));
    resetForTests();
    // Must follow the reset, which leaves the current user null.
    setCurrentUser(user);
}

// The registry is emptied and the setting restored while the folder they refer to still exists;
// the folder goes last.
void TestSolutionRegistry::cleanup()
{
    resetForTests();
    settings().solutionsPath = m_previousSolutionsPath;
    m_dir.reset();
}

// Makes the section in memory and writes none of the question or answer files it names. Case ids
// are random, so two sections made from one base name have no case in common. For "Этика" the
// first case gets the answer file "Этика Кейс1 Ответ.html", a name some tests spell out.
Section TestSolutionRegistry::makeSection(QString const& baseName, int caseCount) const
{
    Section section
        = Section::createSection(m_dir->filePath(QStringLiteral("sections/%1.kvs").arg(baseName)));
    section.name = baseName;
    for (int n = 1; n <= caseCount; ++n) {
        Case c;
        c.id = QUuid::createUuid();
        c.name = QStringLiteral("Кейс %1").arg(n);
        c.questionFileName = QStringLiteral("%1 Кейс%2 Вопрос.html").arg(baseName).arg(n);
        c.answerFileName = QStringLiteral("%1 Кейс%2 Ответ.html").arg(baseName).arg(n);
        section.cases.append(c);
    }
    return section;
}

// Composes the JSON by hand instead of calling storeSolution(), so a test can set up any state on
// disk without the registry knowing of it. Missing folders are left to writeFile() to make. A
// failing QVERIFY here returns from this helper only: the failure is reported, but the calling
// test runs on.
void TestSolutionRegistry::writeSolution(QString const& folder, Section const& section,
    QString const& userName, QList<StoredAnswer> const& answers) const
{
    QStringList answerObjects;
    for (StoredAnswer const& answer : answers) {
        // at() needs caseIndex to be within the section's cases.
        Case const& c = section.cases.at(answer.caseIndex);
        answerObjects << QStringLiteral(R"({"caseId": "%1", "fileName": "%2", "version": %3})")
                             .arg(c.id.toString(), c.answerFileName)
                             .arg(answer.version);
        QVERIFY(writeFile(QDir(folder).filePath(c.answerFileName), answer.text.toUtf8()));
    }
    // The values go into the JSON without escaping, so file and user names passed here must hold
    // no quotes or backslashes.
    QString const json = QStringLiteral(R"({"answers": [%1], "sectionId": "%2", "userName": "%3"})")
                             .arg(answerObjects.join(QStringLiteral(", ")), section.id.toString(), userName);
    // The solution file is named after the section file, not after the folder it lies in:
    // "sections/Этика.kvs" gives "Этика.kvsol" even in a folder called "старое". baseName() stops
    // at the first dot, so section names in these tests have none.
    QString const fileName = QFileInfo(section.filePath).baseName() + QStringLiteral(".kvsol");
    QVERIFY(writeFile(QDir(folder).filePath(fileName), json.toUtf8()));
}

// The shared folders are read one by one, and a section may be agreed before the later ones are
// read: the first solution found in name order stands.
void TestSolutionRegistry::firstFoundSharedFileForTheSameSectionWins()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    writeSolution(
        sharedUserFolder() + QStringLiteral("/Этика"), section, user, { { 0, 1, QStringLiteral("раньше") } });
    // The later folder holds the higher version on purpose: version 1 in the result then shows
    // that the order of the folders decided, not the versions.
    writeSolution(sharedUserFolder() + QStringLiteral("/Этика_0"), section, user,
        { { 0, 2, QStringLiteral("позже") } });

    QVERIFY(loadBothPlaces());

    // No local solution was written, so an answer found here must have been copied from the shared
    // folder by the login.
    Solution const local = solutionFor(Local, section);
    QCOMPARE(local.answer(section.cases.first()).version, 1);
    QCOMPARE(QString::fromUtf8(fileBytes(local.dir().absoluteFilePath(section.cases.first().answerFileName))),
        QStringLiteral("раньше"));
}

void TestSolutionRegistry::sharedSolutionIsFoundOnlyInsideTheSharedFolder_data()
{
    QTest::addColumn<bool>("throughALink");
    // Says whether the second section is found; the first one is expected in both rows.
    QTest::addColumn<bool>("found");
    QTest::newRow("a solution in a subfolder of another solution's folder is found") << false << true;
    QTest::newRow("a solution file that is a link leading out of the shared folder is not") << true << false;
}

void TestSolutionRegistry::sharedSolutionIsFoundOnlyInsideTheSharedFolder()
{
    QFETCH(bool, throughALink);
    QFETCH(bool, found);
    // The check comes before anything is written, and only for the row that needs a symbolic link.
    if (throughALink)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    Section const first = makeSection(QStringLiteral("Этика"), 1);
    Section const second = makeSection(QStringLiteral("Право"), 1);
    QString const firstFolder = sharedUserFolder() + QStringLiteral("/Этика");
    writeSolution(firstFolder, first, user, { { 0, 1, QStringLiteral("первый") } });
    // In the link row the second solution really lies beside the shared folder, and only a link to
    // its file is put inside.
    QString const secondFolder
        = throughALink ? m_dir->filePath(QStringLiteral("outside")) : firstFolder + QStringLiteral("/Право");
    writeSolution(secondFolder, second, user, { { 0, 1, QStringLiteral("второй") } });
    // The link's target is a complete solution file of the right user, so its place outside the
    // shared folder is the one reason left for not finding it.
    if (throughALink)
        QVERIFY(QFile::link(
            secondFolder + QStringLiteral("/Право.kvsol"), firstFolder + QStringLiteral("/Право.kvsol")));

    QVERIFY(loadBothPlaces());

    // Finding the first solution shows that the shared folder was read at all, without which the
    // negative row would prove nothing.
    QCOMPARE(solutionFor(Local, first).answer(first.cases.first()).version, 1);
    // solutionFor() makes an empty solution when it has none, so the test looks at the answer: it
    // is valid only if the second solution was copied from the shared folder.
    QCOMPARE(solutionFor(Local, second).answer(second.cases.first()).isValid(), found);
}

void TestSolutionRegistry::localPlaceIsTheLocalDataFolder()
{
    QString const expected = m_dir->filePath(QStringLiteral("localData"));
    QCOMPARE(placeFolder(Local), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // A number that names neither place gives a null path instead of falling back to one of the
    // two.
    QVERIFY(placeFolder(static_cast<SolutionPlace>(7)).isNull());
}

void TestSolutionRegistry::sharedPlaceNeedsAnExistingFolder_data()
{
    QTest::addColumn<QString>("solutionsPath");
    QTest::addColumn<bool>("usable");
    // The paths in these rows are relative and resolve in the test's working folder.
    QTest::newRow("an existing folder") << QStringLiteral("shared") << true;
    QTest::newRow("an empty path") << QString() << false;
    QTest::newRow("a path that does not exist") << QStringLiteral("nowhere") << false;
    QTest::newRow("a regular file") << QStringLiteral("file") << false;
}

void TestSolutionRegistry::sharedPlaceNeedsAnExistingFolder()
{
    QFETCH(QString, solutionsPath);
    QFETCH(bool, usable);
    QVERIFY(writeFile(QStringLiteral("file"), "x"));
    settings().solutionsPath = solutionsPath;
    // The login succeeds in every row: a missing shared folder only makes the shared place
    // unavailable and does not stop work in the local one.
    QVERIFY(loadBothPlaces());
    QCOMPARE(isSharedAvailable(), usable);
    // The user's folder is made by the first store, not by the login: an unmounted share's mount
    // point would otherwise get it on the local disk.
    if (usable)
        QVERIFY(!QFileInfo::exists(m_dir->filePath(solutionsPath + QLatin1Char('/') + user)));
    // A path that leads nowhere is not created by the login either.
    QVERIFY(!QFileInfo::exists(QStringLiteral("nowhere")));
}

void TestSolutionRegistry::bareMountPointOfTheShareIsNotWrittenTo_data()
{
    QTest::addColumn<bool>("shareSeenBefore");
    QTest::addColumn<bool>("available");
    QTest::newRow("the share held the user's folder at the last login: its empty mount point is no share")
        << true << false;
    QTest::newRow("never seen on this computer: an empty folder is a new share") << false << true;
}

// The shared folder is reached through a link here, standing for a mount point: a file system of
// its own while mounted, a bare folder of the local disk while not.
void TestSolutionRegistry::bareMountPointOfTheShareIsNotWrittenTo()
{
    QFETCH(bool, shareSeenBefore);
    QFETCH(bool, available);
    KVK_SKIP_WITHOUT_UNIX_FILES();
    // Declared at function level so that the file system stays mounted through both logins.
    SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("A file system of its own for the share needs a tmpfs mount, which needs root.");
    QString const sharedPath = settings().solutionsPath;
    QString const mountPoint = m_dir->filePath(QStringLiteral("mountpoint"));
    QVERIFY(QDir().mkpath(mountPoint));
    // init() made a real folder at this path, and the links made below need the name to be free.
    QVERIFY(QDir(sharedPath).removeRecursively());
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    // Gives the login an entered answer to copy into the shared place. Without it an untouched
    // mount point would not show that writing was held back.
    writeSolution(localUserFolder() + QStringLiteral("/Этика"), section, user,
        { { 0, FinalVersion, QStringLiteral("введённый") } });
    // A first login with the share mounted. The user's folder is made on it beforehand, because a
    // login takes note of the share's file system only when it finds that folder there.
    if (shareSeenBefore) {
        QVERIFY(QFile::link(disk.path(), sharedPath));
        QVERIFY(QDir().mkpath(disk.path() + QLatin1Char('/') + user));
        QVERIFY(loadBothPlaces());
        QVERIFY(isSharedAvailable());
        // Removes the link alone, not the folder it leads to, and so plays the part of unmounting.
        QVERIFY(QFile::remove(sharedPath));
        // Empties the registry's memory, so that what the second login knows of the share has to
        // come from the local disk.
        resetForTests();
        setCurrentUser(user);
    }
    // The configured path is unchanged but now leads to an empty folder on the local disk.
    QVERIFY(QFile::link(mountPoint, sharedPath));

    QVERIFY(loadBothPlaces());

    QCOMPARE(isSharedAvailable(), available);
    // An available share receives the copy of the local solution and is no longer empty; an
    // unavailable one must stay bare. For the row with the share seen before this reads as empty
    // == true, for the other as empty == false.
    QCOMPARE(QDir(mountPoint).isEmpty(), !available);
}

void TestSolutionRegistry::userFolderIsMadeForAPlainName()
{
    QString const base = m_dir->filePath(QStringLiteral("base"));
    QVERIFY(QDir().mkdir(base));
    QString const made = userFolder(base);
    QCOMPARE(made, QDir(base).absoluteFilePath(user));
    QVERIFY(QFileInfo(made).isDir());
    // An existing folder is returned again, not refused and not given a number.
    QCOMPARE(userFolder(base), made);
}

void TestSolutionRegistry::userFolderRefusesNamesThatAreNoPlainFolderName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no name") << QString();
    QTest::newRow("the current folder") << QStringLiteral(".");
    QTest::newRow("the parent folder") << QStringLiteral("..");
    QTest::newRow("a name climbing out") << QStringLiteral("../escaped");
    QTest::newRow("a name with a slash") << QStringLiteral("Иванов/Иван");
    // On Unix a backslash is an ordinary character in a file name, on Windows it separates
    // folders. The row has no platform condition, so the name must be refused on both.
    QTest::newRow("a name with a backslash") << QStringLiteral("Иванов\\Иван");
    QTest::newRow("an absolute path") << QStringLiteral("/absolute");
}

void TestSolutionRegistry::userFolderRefusesNamesThatAreNoPlainFolderName()
{
    QFETCH(QString, name);
    // Two levels deep, so that ".." and "../escaped" would land in "place", still inside the
    // test's folder, where the snapshots would show it.
    QString const base = m_dir->filePath(QStringLiteral("place/base"));
    QVERIFY(QDir().mkpath(base));
    setCurrentUser(name);
    // Asked for before the snapshot, so that the local data folder itself cannot count as a change
    // made by the refused calls.
    QVERIFY(!placeFolder(Local).isNull());
    QStringList const before = entriesAndTimes(m_dir->path());

    QVERIFY(userFolder(base).isNull());
    // The refusal has to come from each call separately, since setCurrentUser() was given the bad
    // name without complaint: making the folder, preparing one for a solution, finding or making a
    // solution, and loading.
    Solution solution = Solution::createSolution(makeSection(QStringLiteral("Этика"), 1));
    solution.userName = name;
    QVERIFY(!prepareSolutionFolder(Local, solution));
    // After a refusal the solution still has no folder, so a caller cannot go on to write into
    // one.
    QVERIFY(solution.dirPath.isEmpty());
    QVERIFY(!solutionFor(Local, makeSection(QStringLiteral("Этика"), 1)).isValid());
    QVERIFY(!loadSolutions(Local));

    QCOMPARE(entriesAndTimes(m_dir->path()), before);
    // This path lies outside the test's folder, so the snapshot does not cover it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/absolute")));
}

void TestSolutionRegistry::userFolderRefusesAnUnusableBase()
{
    QVERIFY(writeFile(QStringLiteral("file"), "x"));
    // A base must be an existing folder: a regular file does not count, and a missing folder is
    // not created along the way.
    QVERIFY(userFolder(m_dir->filePath(QStringLiteral("file"))).isNull());
    QVERIFY(userFolder(m_dir->filePath(QStringLiteral("missing"))).isNull());
    // An empty base would otherwise be the working folder.
    QVERIFY(userFolder(QString()).isNull());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(user)));
}

// The first choice is the bare section name, then the suffixes count up from _0 until a name is
// free: with "Этика" and "Этика_0" taken, the result is "Этика_1".
void TestSolutionRegistry::firstSolutionForMakesANumberedFolderOnce_data()
{
    QTest::addColumn<QStringList>("existingFolders");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("the section's name is free") << QStringList() << QStringLiteral("Этика");
    QTest::newRow("the section's name is taken")
        << QStringList { QStringLiteral("Этика") } << QStringLiteral("Этика_0");
    QTest::newRow("the name and its first number are taken")
        << QStringList { QStringLiteral("Этика"), QStringLiteral("Этика_0") } << QStringLiteral("Этика_1");
}

void TestSolutionRegistry::firstSolutionForMakesANumberedFolderOnce()
{
    QFETCH(QStringList, existingFolders);
    QFETCH(QString, expectedFolder);
    // These folders are empty, with no solution file in them. A folder is thus taken by its name
    // alone and not adopted for the new solution.
    for (QString const& folder : existingFolders)
        QVERIFY(QDir().mkpath(localUserFolder() + QLatin1Char('/') + folder));
    Section const section = makeSection(QStringLiteral("Этика"), 2);

    Solution const first = solutionFor(Local, section);
    QVERIFY(first.isValid());
    QCOMPARE(first.userName, user);
    QCOMPARE(first.sectionId, section.id);
    QCOMPARE(first.dirPath, QDir(localUserFolder()).absoluteFilePath(expectedFolder));
    // The file keeps the section's name even when the folder got a number, so "Этика_1" still
    // holds "Этика.kvsol". It is written at once, with an empty list of answers, before any case
    // has been answered.
    QJsonObject const file = readObject(first.dir().filePath(QStringLiteral("Этика.kvsol")));
    QCOMPARE(file.value(QStringLiteral("userName")).toString(), user);
    QCOMPARE(QUuid(file.value(QStringLiteral("sectionId")).toString()), section.id);
    QVERIFY(file.value(QStringLiteral("answers")).toArray().isEmpty());
    QVERIFY(hasSolution(Local, section.id));

    // From here on the solution is registered, so the second call must return the same folder and
    // neither number a new one nor rewrite the file.
    QStringList const before = entriesAndTimes(m_dir->path());
    Solution const second = solutionFor(Local, section);
    QCOMPARE(second.dirPath, first.dirPath);
    QCOMPARE(entriesAndTimes(m_dir->path()), before);
}

void TestSolutionRegistry::nothingIsMadeBeforeTheLogin()
{
    // Takes back the setCurrentUser() of init(), which puts the registry in its state before a
    // login.
    resetForTests();
    QVERIFY(currentUser().isNull());
    QVERIFY(!solutionFor(Local, makeSection(QStringLiteral("Этика"), 1)).isValid());
    QVERIFY(isDirEmpty(m_dir->filePath(QStringLiteral("localData"))));
}

void TestSolutionRegistry::storeSolutionRegistersOnlyWhatWasSaved()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    Solution solution = Solution::createSolution(section);
    solution.userName = user;
    // storeSolution() also fills in the solution's folder: no path was set before this call, yet
    // dir() is usable right after it.
    QVERIFY(storeSolution(Local, solution));
    QVERIFY(QFileInfo(solution.dir().filePath(QStringLiteral("Этика.kvsol"))).isFile());

    // A reference into solution.answers, so markAsFinal() changes what the next store writes.
    Answer& answer = solution.addAnswer(section.cases.first());
    answer.markAsFinal();
    QVERIFY(storeSolution(Local, solution));
    QCOMPARE(solutionFor(Local, section).finalAnswersNum(), 1);

    // A copy with no answers and a folder that does not exist, so that saving fails. If the
    // registry took it over before saving, the count of entered answers below would drop from 1 to
    // 0.
    Solution lost = solution;
    lost.answers.clear();
    lost.dirPath = m_dir->filePath(QStringLiteral("missing"));
    QVERIFY(!storeSolution(Local, lost));
    QCOMPARE(solutionAt(Local, section.id).finalAnswersNum(), 1);
}

void TestSolutionRegistry::emptyEntryOfSolutionAtNeverPassesForASolution()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    QVERIFY(!hasSolution(Local, section.id));
    // Looking up an unknown section with solutionAt() leaves an empty entry behind, so
    // hasSolution() turns from false to true although nothing was stored. Only isValid() tells an
    // entry from a real solution.
    QVERIFY(!solutionAt(Local, section.id).isValid());
    QVERIFY(hasSolution(Local, section.id));

    // solutionFor() must treat the empty entry as no solution, make a real one and register it in
    // the entry's place.
    Solution const made = solutionFor(Local, section);
    QVERIFY(made.isValid());
    QVERIFY(solutionAt(Local, section.id).isValid());
}

void TestSolutionRegistry::loadRegistersOnlyTheUsersOwnSolutions()
{
    Section const own = makeSection(QStringLiteral("Своё"), 1);
    Section const otherCase = makeSection(QStringLiteral("Регистр"), 1);
    Section const otherUser = makeSection(QStringLiteral("Чужое"), 1);
    writeSolution(localUserFolder() + QStringLiteral("/Своё"), own, user,
        { { 0, FinalVersion, QStringLiteral("ответ") } });
    // The user's name in lower case: names are compared exactly, so this counts as another
    // person's solution.
    writeSolution(localUserFolder() + QStringLiteral("/Регистр"), otherCase, user.toLower(), {});
    writeSolution(localUserFolder() + QStringLiteral("/Чужое"), otherUser, QStringLiteral("Петров Пётр"), {});
    // JSON cut off in the middle. The file is passed over, and the load as a whole still succeeds.
    QVERIFY(writeFile(localUserFolder() + QStringLiteral("/Битое/Битое.kvsol"), R"({"sectionId": )"));

    QVERIFY(loadSolutions(Local));
    QVERIFY(hasSolution(Local, own.id));
    QCOMPARE(solutionAt(Local, own.id).finalAnswersNum(), 1);
    // Asked with hasSolution() alone, because solutionAt() would itself add an entry for the
    // section.
    QVERIFY(!hasSolution(Local, otherCase.id));
    QVERIFY(!hasSolution(Local, otherUser.id));
}

// The local rule is the reverse of the shared one: of two local files for one section the one read
// last is registered, so folder "b" replaces "a".
void TestSolutionRegistry::laterFoundFileForTheSameSectionWins()
{
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    writeSolution(
        localUserFolder() + QStringLiteral("/a"), section, user, { { 0, 1, QStringLiteral("раньше") } });
    writeSolution(
        localUserFolder() + QStringLiteral("/b"), section, user, { { 1, 1, QStringLiteral("позже") } });

    QVERIFY(loadSolutions(Local));
    QCOMPARE(QFileInfo(solutionAt(Local, section.id).dirPath).fileName(), QStringLiteral("b"));
}

void TestSolutionRegistry::unavailableSharedPlaceRefusesEveryCallWithoutTouchingTheDisk_data()
{
    QTest::addColumn<QString>("solutionsPath");
    QTest::addColumn<bool>("fileAsUserFolder");
    QTest::newRow("no solutions path") << QString() << false;
    QTest::newRow("a solutions path that does not exist") << QStringLiteral("nowhere") << false;
    QTest::newRow("a file as the solutions path") << QStringLiteral("shared/file") << false;
    QTest::newRow("a file where the user folder belongs") << QStringLiteral("shared") << true;
}

void TestSolutionRegistry::unavailableSharedPlaceRefusesEveryCallWithoutTouchingTheDisk()
{
    QFETCH(QString, solutionsPath);
    QFETCH(bool, fileAsUserFolder);
    // Written in every row, though only the third uses it as the solutions path.
    QVERIFY(writeFile(QStringLiteral("shared/file"), "x"));
    // A regular file at the path of the user's folder: the shared folder exists, but the user's
    // folder in it cannot be made.
    if (fileAsUserFolder)
        QVERIFY(writeFile(sharedUserFolder(), "x"));
    settings().solutionsPath = solutionsPath;
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    writeSolution(localUserFolder() + QStringLiteral("/Этика"), section, user,
        { { 0, FinalVersion, QStringLiteral("ответ") } });

    // Local work must go on without the share, so the login succeeds and the local solution is
    // registered.
    QVERIFY(loadBothPlaces());
    QVERIFY(!isSharedAvailable());
    QVERIFY(hasSolution(Local, section.id));
    QVERIFY(!sharedSolutionOnDisk(section).isValid());

    // Even a shared folder that appears after the login stays unused for the run (in the last
    // row the file keeps the user folder from being made): its operations fail at once.
    QDir().mkpath(QStringLiteral("shared/") + user);
    // The setting now names a folder that exists. The registry must still go by what the login
    // found.
    settings().solutionsPath = m_dir->filePath(QStringLiteral("shared"));
    Solution const local = solutionFor(Local, section);
    // Taken after the test's own changes to the shared folder, so a difference later can come only
    // from the two queued calls.
    QStringList const before = entriesAndTimes(m_dir->path());
    QList<bool> results;
    queueSharedStore(local, {}, nullptr, [&results](bool stored) { results.append(stored); });
    queueTransfer(
        local, section, false, nullptr, [&results](bool transferred) { results.append(transferred); });
    // Compared before waiting for the queue: both callbacks must already have run with false
    // inside the calls themselves, in the order of the calls.
    QCOMPARE(results, (QList<bool> { false, false }));
    // Lets any work that was queued after all finish, so that the comparison of the disk below
    // would catch it.
    QVERIFY(SharedQueue::waitUntilIdle(5000));
    QCOMPARE(entriesAndTimes(m_dir->path()), before);
}

void TestSolutionRegistry::syncTakesTheHigherVersionPerCaseInBothPlaces()
{
    Section const section = makeSection(QStringLiteral("Этика"), 3);
    QString const localFolder = localUserFolder() + QStringLiteral("/Этика");
    QString const sharedFolder = sharedUserFolder() + QStringLiteral("/Этика");
    // Each case is settled differently. Case 0 has version 2 locally and an entered answer on the
    // server, so the server's wins; case 1 is entered locally against version 5, so the local one
    // wins; case 2 exists on the server alone and is copied with version 1.
    writeSolution(localFolder, section, user,
        { { 0, 2, QStringLiteral("local interim") }, { 1, FinalVersion, QStringLiteral("local final") } });
    writeSolution(sharedFolder, section, user,
        { { 0, FinalVersion, QStringLiteral("server final") }, { 1, 5, QStringLiteral("server interim") },
            { 2, 1, QStringLiteral("server only") } });

    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());

    QStringList const expected { QStringLiteral("server final"), QStringLiteral("local final"),
        QStringLiteral("server only") };
    QList<int> const versions { FinalVersion, FinalVersion, 1 };
    for (bool const local : { true, false }) {
        // The local solution is taken from the registry's memory and the shared one is read from
        // disk. The stored file is compared as well, so memory and disk have to agree.
        Solution const registered = local ? solutionAt(Local, section.id) : sharedSolutionOnDisk(section);
        QCOMPARE(registered.dirPath, local ? localFolder : sharedFolder);
        QHash<QUuid, int> const stored
            = storedVersions(registered.dir().filePath(QStringLiteral("Этика.kvsol")));
        QCOMPARE(stored.size(), 3);
        for (int i = 0; i < 3; ++i) {
            Case const& c = section.cases.at(i);
            QCOMPARE(registered.answer(c).version, versions.at(i));
            QCOMPARE(stored.value(c.id), versions.at(i));
            QCOMPARE(
                QString::fromUtf8(fileBytes(registered.dir().filePath(c.answerFileName))), expected.at(i));
        }
    }
}

// The local data folder is looked for in the current folder, so changing that folder changes the
// computer, while the absolute solutions path keeps both on one share. If the folder cannot be
// entered, the login is not run and the result is false.
bool TestSolutionRegistry::logInOn(QString const& computer) const
{
    CurrentFolder const here(m_dir->filePath(computer));
    resetForTests();
    setCurrentUser(user);
    bool const loaded = here.isEntered() && loadBothPlaces() && isSharedAvailable();
    // Repeated after the login, so that no solution of that computer stays registered for the next
    // one or for the checks.
    resetForTests();
    setCurrentUser(user);
    return loaded;
}

void TestSolutionRegistry::twoComputersEndWithOneTextForAnswersOfOneVersion_data()
{
    QTest::addColumn<int>("version");
    // The two texts take 18 and 14 bytes in UTF-8, with two bytes for a Cyrillic letter and one
    // for a hyphen. Their sizes differ, which is enough for the login to tell them apart.
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QString>("secondText");
    // The login looks at the documents' sizes only (the shared folder may be slow): documents of
    // one size with different texts are settled by the merges of stores and of collect.
    QTest::newRow("interim answers, the computer logging in first has the larger document")
        << 1 << QStringLiteral("а-без-сети") << QStringLiteral("б-в-сети");
    QTest::newRow("interim answers, the computer logging in second has the larger document")
        << 1 << QStringLiteral("б-в-сети") << QStringLiteral("а-без-сети");
    QTest::newRow("entered answers, the computer logging in first has the larger document")
        << FinalVersion << QStringLiteral("а-без-сети") << QStringLiteral("б-в-сети");
    QTest::newRow("entered answers, the computer logging in second has the larger document")
        << FinalVersion << QStringLiteral("б-в-сети") << QStringLiteral("а-без-сети");
}

// The same learner answered one case offline on two computers with a text of each's own, in one
// version; both log in, the first once more after the second. Interim answers end with the same
// text in every copy, the other one kept beside it where the second computer met both. Entered
// answers are never replaced: each copy keeps its own, and the shared one, which the first
// computer filled, keeps the second's text beside it for the organiser.
void TestSolutionRegistry::twoComputersEndWithOneTextForAnswersOfOneVersion()
{
    QFETCH(int, version);
    QFETCH(QString, firstText);
    QFETCH(QString, secondText);
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    Case const& c = section.cases.first();
    // Both computers use the same path below their own folder, so localUserFolder() cannot be used
    // here.
    QString const solutionFolder = QStringLiteral("/localData/") + user + QStringLiteral("/Этика");
    QString const firstFolder = m_dir->filePath(QStringLiteral("first")) + solutionFolder;
    QString const secondFolder = m_dir->filePath(QStringLiteral("second")) + solutionFolder;
    writeSolution(firstFolder, section, user, { { 0, version, firstText } });
    writeSolution(secondFolder, section, user, { { 0, version, secondText } });

    // The first login fills the empty share from the first computer, the second finds another text
    // of the same version there, and the third brings back to the first computer whatever the
    // second changed.
    QVERIFY(logInOn(QStringLiteral("first")));
    QVERIFY(logInOn(QStringLiteral("second")));
    QVERIFY(logInOn(QStringLiteral("first")));

    Solution const shared = sharedSolutionOnDisk(section);
    QVERIFY(shared.isValid());
    auto const textIn = [](QString const& folder, QString const& name) {
        return QString::fromUtf8(fileBytes(QDir(folder).filePath(name)));
    };
    // The name given to a text kept beside the answer: the answer's file name with " (другой
    // текст)" put before the suffix.
    QString const beside = QStringLiteral("Этика Кейс1 Ответ (другой текст).html");
    bool const entered = version == FinalVersion;
    // For interim answers the test does not fix which text wins. It takes what the first computer
    // ended with, requires it to be one of the two, and measures the other copies against it.
    QString const kept = entered ? firstText : textIn(firstFolder, c.answerFileName);
    QVERIFY2(kept == firstText || kept == secondText, qPrintable(kept));
    QString const other = kept == firstText ? secondText : firstText;
    QCOMPARE(textIn(firstFolder, c.answerFileName), kept);
    // With entered answers the first computer and the share hold the first text, and the second
    // computer keeps its own with the first text beside it. With interim answers all three hold
    // the winner, and the second computer has the loser beside it.
    QCOMPARE(textIn(secondFolder, c.answerFileName), entered ? secondText : kept);
    QCOMPARE(textIn(shared.dirPath, c.answerFileName), kept);
    QCOMPARE(textIn(secondFolder, beside), entered ? firstText : other);
    if (entered)
        QCOMPARE(textIn(shared.dirPath, beside), secondText);
    // Settling the texts must not raise the version, or the copies would look different again at
    // the next login.
    for (QString const& folder : { firstFolder, secondFolder, shared.dirPath })
        QCOMPARE(storedVersions(QDir(folder).filePath(QStringLiteral("Этика.kvsol"))).value(c.id), version);
}

void TestSolutionRegistry::syncNeverPutsASharedAnswerInAnotherAnswersPlace_data()
{
    // Picks the case id that the shared answer with the foreign document carries: a new random
    // one, or that of the section's second case.
    QTest::addColumn<bool>("toAnUnknownCase");
    QTest::addColumn<bool>("alsoTheFirstNamingIt");
    QTest::newRow("a newer shared answer to another case names the entered answer's document")
        << false << false;
    QTest::newRow("a shared answer to an unknown case names the entered answer's document") << true << false;
    QTest::newRow("a shared copy whose two answers name one document") << false << true;
}

// An answer's document belongs to its case: the login's agreement never replaces an entered
// answer's text by another answer's.
void TestSolutionRegistry::syncNeverPutsASharedAnswerInAnotherAnswersPlace()
{
    QFETCH(bool, toAnUnknownCase);
    QFETCH(bool, alsoTheFirstNamingIt);
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    Case const& first = section.cases.at(0);
    Case const& second = section.cases.at(1);
    QString const localFolder = localUserFolder() + QStringLiteral("/Этика");
    QString const sharedFolder = sharedUserFolder() + QStringLiteral("/Этика");
    writeSolution(localFolder, section, user,
        { { 0, FinalVersion, QStringLiteral("local final") }, { 1, 1, QStringLiteral("local interim") } });
    // Composed here and not by writeSolution(), which gives every answer the document of its own
    // case.
    QString const answer = QStringLiteral(R"({"caseId": "%1", "fileName": "%2", "version": %3})");
    // Version 6 is above the local interim 1, so by version alone the shared answer would be
    // taken. Its document, however, bears the file name of the first case, whose local answer is
    // entered.
    QStringList answers { answer
                              .arg(toAnUnknownCase ? QUuid::createUuid().toString() : second.id.toString(),
                                  first.answerFileName)
                              .arg(6) };
    // Puts the first case's entered answer ahead of the other one, so two entries of one shared
    // file name the same document.
    if (alsoTheFirstNamingIt)
        answers.prepend(answer.arg(first.id.toString(), first.answerFileName).arg(FinalVersion));
    QString const sharedFile = sharedFolder + QStringLiteral("/Этика.kvsol");
    QByteArray const sharedJson = QStringLiteral(R"({"answers": [%1], "sectionId": "%2", "userName": "%3"})")
                                      .arg(answers.join(QStringLiteral(", ")), section.id.toString(), user)
                                      .toUtf8();
    QVERIFY(writeFile(sharedFile, sharedJson));
    QVERIFY(writeFile(sharedFolder + QLatin1Char('/') + first.answerFileName, "server text"));

    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());

    Solution const local = solutionAt(Local, section.id);
    QCOMPARE(local.dirPath, localFolder);
    // Both local texts must survive, not just the entered one: the newer shared answer to the
    // second case is not taken over either.
    QCOMPARE(fileBytes(local.dir().filePath(first.answerFileName)), QByteArray("local final"));
    QCOMPARE(fileBytes(local.dir().filePath(second.answerFileName)), QByteArray("local interim"));
    QHash<QUuid, int> const stored = storedVersions(local.dir().filePath(QStringLiteral("Этика.kvsol")));
    // Two entries, so the answer to the unknown case was not added to the local solution.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.value(first.id), FinalVersion);
    QCOMPARE(stored.value(second.id), 1);
    // With two answers naming one document the shared file has to stay byte for byte as it was.
    if (alsoTheFirstNamingIt)
        QCOMPARE(fileBytes(sharedFile), sharedJson);
}

void TestSolutionRegistry::syncCopiesASectionKnownInOnePlaceOnly_data()
{
    QTest::addColumn<bool>("inShared");
    QTest::newRow("known only in the shared folder") << true;
    QTest::newRow("known only on the local computer") << false;
}

void TestSolutionRegistry::syncCopiesASectionKnownInOnePlaceOnly()
{
    QFETCH(bool, inShared);
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    QString const from = inShared ? sharedUserFolder() : localUserFolder();
    QString const to = inShared ? localUserFolder() : sharedUserFolder();
    // The source folder's name differs from the section's, to show that the copy is named after
    // the section and not after the folder it comes from.
    writeSolution(from + QStringLiteral("/старое"), section, user,
        { { 0, FinalVersion, QStringLiteral("первый") }, { 1, 3, QStringLiteral("второй") } });

    QVERIFY(loadBothPlaces());
    // Exactly one folder: the copy must not be made twice or leave another folder behind.
    QCOMPARE(subfolders(to), QStringList { QStringLiteral("Этика") });
    Solution const copy = inShared ? solutionAt(Local, section.id) : sharedSolutionOnDisk(section);
    QVERIFY(copy.isValid());
    QCOMPARE(copy.dirPath, to + QStringLiteral("/Этика"));
    QVERIFY(copy.isEqual(inShared ? sharedSolutionOnDisk(section) : solutionAt(Local, section.id)));
    QCOMPARE(readObject(copy.dir().filePath(QStringLiteral("Этика.kvsol")))
                 .value(QStringLiteral("answers"))
                 .toArray()
                 .size(),
        2);
    QCOMPARE(fileBytes(copy.dir().filePath(section.cases.at(0).answerFileName)), QByteArray("первый"));
    QCOMPARE(fileBytes(copy.dir().filePath(section.cases.at(1).answerFileName)), QByteArray("второй"));
}

void TestSolutionRegistry::syncOfEqualSolutionsWritesNoFile()
{
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    QList<StoredAnswer> const answers { { 0, FinalVersion, QStringLiteral("первый") },
        { 1, 4, QStringLiteral("второй") } };
    writeSolution(localUserFolder() + QStringLiteral("/Этика"), section, user, answers);
    writeSolution(sharedUserFolder() + QStringLiteral("/Этика"), section, user, answers);
    // With old times on all files, even a rewrite with the same bytes would change the snapshot.
    ageFiles(m_dir->path());
    QStringList const before = entriesAndTimes(m_dir->path());

    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());
    QVERIFY(hasSolution(Local, section.id) && sharedSolutionOnDisk(section).isValid());
    // The first login that finds the user's folder notes which file system holds the share, and
    // writes nothing else.
    QString const localData = m_dir->filePath(QStringLiteral("localData"));
    // Leaves out two entries: the record of the share, and localData itself, whose folder time
    // changes when the record is added. The space at the end of each prefix matches the one before
    // the size, so the user's files below localData stay in the comparison.
    auto const withoutShareRecord = [&localData](QStringList const& entries) {
        QStringList kept;
        for (QString const& entry : entries)
            if (!entry.startsWith(localData + QLatin1Char(' '))
                && !entry.startsWith(localData + QStringLiteral("/SharedFolder.json ")))
                kept.append(entry);
        return kept;
    };
    QStringList const afterFirstLogin = entriesAndTimes(m_dir->path());
    // One entry more, the record; a missing or an additional file would break the count.
    QCOMPARE(afterFirstLogin.size(), before.size() + 1);
    QCOMPARE(withoutShareRecord(afterFirstLogin), withoutShareRecord(before));

    // With the record in place a further login has nothing to write at all, so this time the whole
    // snapshot is compared without exceptions.
    resetForTests();
    setCurrentUser(user);
    QVERIFY(loadBothPlaces());
    QCOMPARE(entriesAndTimes(m_dir->path()), afterFirstLogin);
}

void TestSolutionRegistry::syncRestoresTheLostDocumentOfAFinalAnswer_data()
{
    // The side without the document. The other side holds it, along with the newer second answer
    // in the rows where the answers differ.
    QTest::addColumn<bool>("lostInShared");
    QTest::addColumn<bool>("otherAnswerDiffers");
    QTest::newRow("lost locally, the solutions otherwise equal") << false << false;
    QTest::newRow("lost in the shared folder, the solutions otherwise equal") << true << false;
    QTest::newRow("lost locally, another answer newer in the shared folder") << false << true;
    QTest::newRow("lost in the shared folder, another answer newer locally") << true << true;
}

void TestSolutionRegistry::syncRestoresTheLostDocumentOfAFinalAnswer()
{
    QFETCH(bool, lostInShared);
    QFETCH(bool, otherAnswerDiffers);
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    QString const entered = QStringLiteral("<html><body><p>введённый ответ</p></body></html>");
    QString const localFolder = localUserFolder() + QStringLiteral("/Этика");
    QString const sharedFolder = sharedUserFolder() + QStringLiteral("/Этика");
    QString const lostFolder = lostInShared ? sharedFolder : localFolder;
    QString const keptFolder = lostInShared ? localFolder : sharedFolder;
    QString const draft = QStringLiteral("<html><body><p>черновик</p></body></html>");
    // When the second answer has version 2 on both sides, the two solution files agree, and only a
    // look at the documents themselves can reveal the loss. With version 3 on the complete side
    // the sync has an answer to copy anyway and must bring back the document as well.
    writeSolution(lostFolder, section, user, { { 0, FinalVersion, entered }, { 1, 2, draft } });
    writeSolution(keptFolder, section, user,
        { { 0, FinalVersion, entered }, { 1, otherAnswerDiffers ? 3 : 2, draft } });
    QString const document = section.cases.at(0).answerFileName;
    // The solution file still lists the answer as entered; only its document is gone.
    QVERIFY(QFile::remove(QDir(lostFolder).filePath(document)));
    ageFiles(m_dir->path());
    QString const lostSolutionFile = QDir(lostFolder).filePath(QStringLiteral("Этика.kvsol"));
    // Taken after the ageing, so it carries the old time and any later write would show.
    QString const lostFileBefore = fileState(lostSolutionFile);

    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());

    // Both folders are checked, because the restoring must not harm the complete side either.
    for (QString const& folder : { localFolder, sharedFolder }) {
        QCOMPARE(QString::fromUtf8(fileBytes(QDir(folder).filePath(document))), entered);
        QHash<QUuid, int> const stored = storedVersions(QDir(folder).filePath(QStringLiteral("Этика.kvsol")));
        QCOMPARE(stored.value(section.cases.at(0).id), FinalVersion);
        QCOMPARE(stored.value(section.cases.at(1).id), otherAnswerDiffers ? 3 : 2);
    }
    QCOMPARE(solutionAt(Local, section.id).answer(section.cases.at(0)).version, FinalVersion);
    QCOMPARE(sharedSolutionOnDisk(section).answer(section.cases.at(0)).version, FinalVersion);
    // Only the document came back; a solution file with the same answers is not written.
    if (!otherAnswerDiffers)
        QCOMPARE(fileState(lostSolutionFile), lostFileBefore);
}

// At the opening of a question page: the other case's lost document is left to its own page.
void TestSolutionRegistry::restoreFinalDocumentCopiesOneCaseOnly()
{
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    QString const entered = QStringLiteral("<html><body><p>введённый ответ</p></body></html>");
    QList<StoredAnswer> const answers { { 0, FinalVersion, entered }, { 1, FinalVersion, entered } };
    QString const localFolder = localUserFolder() + QStringLiteral("/Этика");
    QString const sharedFolder = sharedUserFolder() + QStringLiteral("/Этика");
    writeSolution(localFolder, section, user, answers);
    writeSolution(sharedFolder, section, user, answers);
    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());
    QString const first = section.cases.at(0).answerFileName;
    QString const second = section.cases.at(1).answerFileName;
    // Removed after the login, which would otherwise have restored both. The first case's document
    // is now missing locally and the second's in the shared folder.
    QVERIFY(QFile::remove(QDir(localFolder).filePath(first)));
    QVERIFY(QFile::remove(QDir(sharedFolder).filePath(second)));
    ageFiles(m_dir->path());
    QString const localFile = localFolder + QStringLiteral("/Этика.kvsol");
    QString const sharedFile = sharedFolder + QStringLiteral("/Этика.kvsol");
    QStringList const solutionFiles { fileState(localFile), fileState(sharedFile) };

    // Counts the callbacks of both calls below, so it shows a callback that comes twice as well as
    // one that should not come.
    int restored = 0;
    restoreFinalDocument(section, section.cases.at(0), true, nullptr, [&restored]() { ++restored; });
    QVERIFY(SharedQueue::waitUntilIdle(5000));

    QCOMPARE(restored, 1);
    QCOMPARE(QString::fromUtf8(fileBytes(QDir(localFolder).filePath(first))), entered);
    // The first call was for the first case, so the second case's document must still be missing
    // from the shared folder.
    QVERIFY(!QFileInfo::exists(QDir(sharedFolder).filePath(second)));
    restoreFinalDocument(section, section.cases.at(1), false, nullptr, [&restored]() { ++restored; });
    QVERIFY(SharedQueue::waitUntilIdle(5000));
    // Only a lost local document is waited for.
    QCOMPARE(restored, 1);
    QCOMPARE(QString::fromUtf8(fileBytes(QDir(sharedFolder).filePath(second))), entered);
    // Copying a document back changes no answer, so neither solution file may have been written,
    // not even with the same content.
    QCOMPARE((QStringList { fileState(localFile), fileState(sharedFile) }), solutionFiles);
}

void TestSolutionRegistry::transferMakesTheSharedSolutionFromTheLocalOne()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    // Both places are empty here. The login is needed because it decides whether the shared place
    // may be used.
    QVERIFY(loadBothPlaces());
    QVERIFY(isSharedAvailable());

    Solution local = solutionFor(Local, section);
    local.addAnswer(section.cases.first()).markAsFinal();
    QByteArray const entered = QStringLiteral("<html><body><p>ответ</p></body></html>").toUtf8();
    // The document has to lie in the solution's folder before the transfer, which copies it to the
    // share along with the answer.
    QVERIFY(writeFile(local.dir().filePath(section.cases.first().answerFileName), entered));
    QVERIFY(storeSolution(Local, local));

    QList<bool> results;
    queueTransfer(
        local, section, false, nullptr, [&results](bool transferred) { results.append(transferred); });
    QVERIFY(SharedQueue::waitUntilIdle(5000));
    // The callback must run exactly once and report success. It is checked after the queue is
    // idle, as the copying is queued.
    QCOMPARE(results, QList<bool> { true });
    Solution const shared = sharedSolutionOnDisk(section);
    QVERIFY(shared.isValid());
    // The share had no folder for the section, so the transfer makes one named after it, without a
    // number.
    QCOMPARE(shared.dirPath, sharedUserFolder() + QStringLiteral("/Этика"));
    QCOMPARE(shared.finalAnswersNum(), 1);
    QCOMPARE(fileBytes(shared.dir().filePath(section.cases.first().answerFileName)), entered);
    QCOMPARE(readObject(shared.dir().filePath(QStringLiteral("Этика.kvsol")))
                 .value(QStringLiteral("answers"))
                 .toArray()
                 .size(),
        1);
}

// Runs the tests under QCoreApplication, with no display needed. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSolutionRegistry)
#include "tst_solutionregistry.moc"
