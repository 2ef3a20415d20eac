/*
 * Checks the ways a file is replaced as a whole: saving new contents, copying, and renaming one
 * file over another, along with the retry for busy files and the Windows long path form they can
 * depend on. Most tests set up a temporary folder, do one operation and compare contents and
 * directory listings, so both a damaged target and a leftover temporary file show up. The rows
 * marked as failing also demand that the old state survives.
 */
#include "savefile.h"

#include "fileutils.h"

#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Hidden and system entries are listed too, so a temporary file left by a save cannot go
// unnoticed. The order is by name, which the expected lists rely on.
QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An attempt that is busy `busyTries` times and then ends with `last`, counting its tries.
struct ScriptedAttempt {
    int busyTries = 0;
    Attempt last = Attempt::Done;
    int tries = 0;

    Attempt operator()()
    {
        ++tries;
        // With busyTries 2 the first and second calls return Busy and the third returns last; with
        // 0 the first call does.
        return tries <= busyTries ? Attempt::Busy : last;
    }
};

// Names the operation under test, so that one test body can run for both.
enum class Replacer { SaveWhole, RenameOver };

// What stands in the place of the file a save writes.
enum class InPlace { Nothing, PlainFile, LinkToAnotherFile, LinkToAMissingFile };

} // namespace

Q_DECLARE_METATYPE(Attempt)
Q_DECLARE_METATYPE(Replacer)
Q_DECLARE_METATYPE(InPlace)

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void retryWhileBusyTriesAgainOnlyWhileBusy_data();
    void retryWhileBusyTriesAgainOnlyWhileBusy();
    void retryWhileBusyGivesUpWithinASecond();
    void windowsLongPathPrefixesAbsolutePaths_data();
    void windowsLongPathPrefixesAbsolutePaths();
    void saveWholeSaysWhyItFailed_data();
    void saveWholeSaysWhyItFailed();
    void saveWholeNeverWritesThroughALink_data();
    void saveWholeNeverWritesThroughALink();
    void renameOverReplacesTheTarget();
    void renameOverFailureLeavesBothAsTheyWere_data();
    void renameOverFailureLeavesBothAsTheyWere();
    void replacingReachesPathsBeyond260Characters();
    void replacingAFileHeldOpenFailsOnWindowsWithTheOldFileIntact_data();
    void replacingAFileHeldOpenFailsOnWindowsWithTheOldFileIntact();
};

void TestSaveFile::retryWhileBusyTriesAgainOnlyWhileBusy_data()
{
    QTest::addColumn<int>("busyTries");
    QTest::addColumn<Attempt>("last");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("tries");
    QTest::newRow("done at the first try") << 0 << Attempt::Done << true << 1;
    QTest::newRow("busy twice, then done") << 2 << Attempt::Done << true << 3;
    QTest::newRow("busy twice, then failing otherwise") << 2 << Attempt::Failed << false << 3;
    QTest::newRow("failing otherwise at once is not tried again") << 0 << Attempt::Failed << false << 1;
}

void TestSaveFile::retryWhileBusyTriesAgainOnlyWhileBusy()
{
    QFETCH(int, busyTries);
    QFETCH(Attempt, last);
    QFETCH(bool, done);
    QFETCH(int, tries);
    ScriptedAttempt attempt { busyTries, last };
    QList<int> pauses;
    // The lambda refers to attempt, so the tries are counted in this object and not in a copy. The
    // pauses are recorded and not slept, which keeps the test quick.
    bool const result = retryWhileBusy([&attempt] { return attempt(); }, [&pauses](int ms) { pauses << ms; });
    QCOMPARE(result, done);
    QCOMPARE(attempt.tries, tries);
    // A pause stands only between two tries: three tries make two pauses, and a single try makes
    // none.
    QCOMPARE(pauses.size(), tries - 1);
}

void TestSaveFile::retryWhileBusyGivesUpWithinASecond()
{
    // A thousand busy tries stand for a file that never comes free; the retry must give up long
    // before the Done at the end.
    ScriptedAttempt attempt { 1000, Attempt::Done };
    QList<int> pauses;
    QVERIFY(!retryWhileBusy([&attempt] { return attempt(); }, [&pauses](int ms) { pauses << ms; }));
    QVERIFY2(attempt.tries >= 3, "a busy file is worth a few tries");
    QCOMPARE(pauses.size(), attempt.tries - 1);
    int total = 0;
    for (int const pause : qAsConst(pauses)) {
        QVERIFY(pause > 0);
        total += pause;
    }
    // The limit applies to the sum of the requested pauses, not to the time the tries themselves
    // take.
    QVERIFY2(total <= maxBusyWaitMs, qPrintable(QString::number(total)));
}

// The prefix makes Windows take a path literally, without its usual length limit, but also without
// turning slashes round or resolving relative parts. So only absolute drive and share paths get
// it, with separators converted first. The rows hold on every platform, as the conversion only
// works on text.
void TestSaveFile::windowsLongPathPrefixesAbsolutePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("longPath");
    QTest::newRow("a drive path in forward slashes") << QStringLiteral("C:/Users/Иван/answers.zip")
                                                     << QStringLiteral("\\\\?\\C:\\Users\\Иван\\answers.zip");
    QTest::newRow("a drive path in backslashes")
        << QStringLiteral("d:\\a\\b.json") << QStringLiteral("\\\\?\\d:\\a\\b.json");
    QTest::newRow("a share in forward slashes")
        << QStringLiteral("//server/share/a.zip") << QStringLiteral("\\\\?\\UNC\\server\\share\\a.zip");
    // A share loses its two leading backslashes, which the UNC form of the prefix replaces.
    QTest::newRow("a share in backslashes")
        << QStringLiteral("\\\\server\\share\\a.zip") << QStringLiteral("\\\\?\\UNC\\server\\share\\a.zip");
    QTest::newRow("a path with the prefix already")
        << QStringLiteral("\\\\?\\C:\\a.zip") << QStringLiteral("\\\\?\\C:\\a.zip");
    QTest::newRow("a share with the prefix already")
        << QStringLiteral("\\\\?\\UNC\\server\\share") << QStringLiteral("\\\\?\\UNC\\server\\share");
    QTest::newRow("a device path") << QStringLiteral("\\\\.\\pipe\\x") << QStringLiteral("\\\\.\\pipe\\x");
    QTest::newRow("a relative path gets native separators only")
        << QStringLiteral("a/b.zip") << QStringLiteral("a\\b.zip");
    // A drive letter without a slash after it means the current folder of that drive, so this path
    // is not absolute and must stay without the prefix.
    QTest::newRow("a path relative to a drive's current folder")
        << QStringLiteral("C:a.zip") << QStringLiteral("C:a.zip");
    QTest::newRow("a path from the current drive's root")
        << QStringLiteral("/a/b.zip") << QStringLiteral("\\a\\b.zip");
}

void TestSaveFile::windowsLongPathPrefixesAbsolutePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, longPath);
    QCOMPARE(windowsLongPath(path), longPath);
}

void TestSaveFile::saveWholeNeverWritesThroughALink_data()
{
    QTest::addColumn<InPlace>("inPlace");
    QTest::newRow("nothing yet: the file is made") << InPlace::Nothing;
    QTest::newRow("a plain file: it is replaced") << InPlace::PlainFile;
    QTest::newRow("a link to another file of the folder: the link is replaced, the other file kept")
        << InPlace::LinkToAnotherFile;
    QTest::newRow("a link to a missing file: the link is replaced, nothing made where it led")
        << InPlace::LinkToAMissingFile;
}

// The situation a row arranges, apart from WriteFailure, which is the reason the save is expected
// to report.
enum class Place { MissingFolder, RefusedName, FullDisk, FolderAsSource };
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(WriteFailure)

void TestSaveFile::saveWholeSaysWhyItFailed_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<WriteFailure>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("a folder that is not there")
        << Place::MissingFolder << WriteFailure::MissingFolder << QStringLiteral("папка не найдена");
    QTest::newRow("a name Windows refuses")
        << Place::RefusedName << WriteFailure::NameRefused << QStringLiteral("такое имя файла недопустимо");
    QTest::newRow("a disk without room")
        << Place::FullDisk << WriteFailure::NoSpace << QStringLiteral("на диске нет места");
    // Other has no text of its own, so whoever shows the message must be ready for an empty one.
    QTest::newRow("a copy of a source that cannot be read")
        << Place::FolderAsSource << WriteFailure::Other << QString();
}

// The messages name what the learner or the organiser can mend.
void TestSaveFile::saveWholeSaysWhyItFailed()
{
    QFETCH(Place, place);
    QFETCH(WriteFailure, failure);
    QFETCH(QString, text);
    QTemporaryDir dir;
    SmallDisk disk(64);
    QString path = dir.filePath(QStringLiteral("Ответ.html"));
    WriteResult result;
    switch (place) {
    case Place::MissingFolder:
        path = dir.filePath(QStringLiteral("gone/Ответ.html"));
        result = saveWhole(path, "text");
        break;
    case Place::RefusedName:
        // CON is a device name on Windows even with an extension. The row has no platform
        // condition, so the name is refused elsewhere too, and a file saved on Linux stays usable
        // on Windows.
        path = dir.filePath(QStringLiteral("con.html"));
        result = saveWhole(path, "text");
        break;
    case Place::FullDisk:
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
        path = disk.filePath(QStringLiteral("Ответ.html"));
        // 204800 bytes do not fit on the small disk, so the write runs out of room.
        result = saveWhole(path, QByteArray(200 * 1024, 'x'));
        break;
    case Place::FolderAsSource:
        // A folder cannot be read as a file, so the copy fails at its source, before there is
        // anything to put in place.
        result = copyWithOverwrite(dir.path(), path);
        break;
    }
    QVERIFY(!result);
    QCOMPARE(result.failure, failure);
    // The result names the target, also when it was the source of a copy that failed.
    QCOMPARE(result.filePath, path);
    QCOMPARE(writeFailureText(result.failure), text);
    // Nothing may appear under the target name, not even the part of the text that still fitted on
    // the full disk.
    QVERIFY(!QFileInfo::exists(path));
}

void TestSaveFile::saveWholeNeverWritesThroughALink()
{
    QFETCH(InPlace, inPlace);
    bool const isLink = inPlace == InPlace::LinkToAnotherFile || inPlace == InPlace::LinkToAMissingFile;
    if (isLink)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Interface.json"));
    QString const other = dir.filePath(QStringLiteral("Раздел.kvsol"));
    // Without this file the link made below points at nothing, which is what the last row needs.
    if (inPlace != InPlace::LinkToAMissingFile)
        QVERIFY(writeFile(other, "answer"));
    if (inPlace == InPlace::PlainFile)
        QVERIFY(writeFile(path, "old"));
    if (isLink)
        QVERIFY(QFile::link(other, path));
    QVERIFY(saveWhole(path, "new"));
    QFileInfo const saved(path);
    // isFile() follows links and would accept a link to a file, so the link itself has to be ruled
    // out separately.
    QVERIFY(saved.isFile() && !saved.isSymLink());
    QCOMPARE(fileBytes(path), QByteArray("new"));
    // Had the save followed the link, "new" would stand in the other file, or a file would have
    // been made where the link led.
    if (inPlace == InPlace::LinkToAMissingFile)
        QVERIFY(!QFileInfo::exists(other));
    else
        QCOMPARE(fileBytes(other), QByteArray("answer"));
}

void TestSaveFile::renameOverReplacesTheTarget()
{
    QTemporaryDir dir;
    QString const from = dir.filePath(QStringLiteral("new.zip"));
    QString const to = dir.filePath(QStringLiteral("Ответы.zip"));
    QVERIFY(writeFile(from, "new"));
    QVERIFY(writeFile(to, "old"));
    QVERIFY(renameOver(from, to));
    QCOMPARE(fileBytes(to), QByteArray("new"));
    // The source is gone as well: a rename moves the file and does not copy it.
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("Ответы.zip") });
    QVERIFY(writeFile(from, "newer"));
    // A target that does not exist yet is no error.
    QVERIFY(renameOver(from, dir.filePath(QStringLiteral("fresh.zip"))));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("fresh.zip"))), QByteArray("newer"));
}

void TestSaveFile::renameOverFailureLeavesBothAsTheyWere_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("a missing source") << QStringLiteral("missing.zip") << QStringLiteral("old.zip");
    QTest::newRow("a target that is a folder holding a file")
        << QStringLiteral("new.zip") << QStringLiteral("folder");
    QTest::newRow("a target in a missing folder")
        << QStringLiteral("new.zip") << QStringLiteral("missing/a.zip");
    QTest::newRow("a target below a file") << QStringLiteral("new.zip") << QStringLiteral("old.zip/a.zip");
}

// Rows name paths relative to a folder holding new.zip, old.zip and folder/kept.txt. The state of
// the tree is taken before and after the refused rename, so a lost source, a changed target or a
// stray file would each be noticed.
void TestSaveFile::renameOverFailureLeavesBothAsTheyWere()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("new.zip")), "new"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("old.zip")), "old"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/kept.txt")), "kept"));
    QStringList const before = treeState(dir.path());
    QVERIFY(!renameOver(dir.filePath(from), dir.filePath(to)));
    QCOMPARE(treeState(dir.path()), before);
}

void TestSaveFile::replacingReachesPathsBeyond260Characters()
{
    QTemporaryDir dir;
    QString folder = dir.path();
    // Each turn adds a slash and 60 letters, so the loop ends with a path of 301 to 361
    // characters, unless the temporary folder's own path is longer, while each single folder name
    // stays short enough for common file systems.
    while (folder.size() <= 300)
        folder += QLatin1Char('/') + QString(60, QLatin1Char('a'));
    QVERIFY(QDir().mkpath(folder));
    QString const target = folder + QStringLiteral("/Раздел Кейс1 Ответ.html");
    QVERIFY(target.size() > 260);
    QVERIFY(saveWhole(target, "old"));
    QString const source = folder + QStringLiteral("/new.html");
    // Source and target both lie beyond the limit, so the rename has to cope with two long paths.
    QVERIFY(saveWhole(source, "new"));
    QVERIFY(renameOver(source, target));
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(entriesOf(folder), QStringList { QStringLiteral("Раздел Кейс1 Ответ.html") });
}

void TestSaveFile::replacingAFileHeldOpenFailsOnWindowsWithTheOldFileIntact_data()
{
    QTest::addColumn<Replacer>("replacer");
    QTest::newRow("saved whole") << Replacer::SaveWhole;
    QTest::newRow("renamed over") << Replacer::RenameOver;
}

void TestSaveFile::replacingAFileHeldOpenFailsOnWindowsWithTheOldFileIntact()
{
    QFETCH(Replacer, replacer);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Ответ.html"));
    QString const source = dir.filePath(QStringLiteral("new.html"));
    QVERIFY(writeFile(path, "old"));
    auto replace = [&] {
        if (replacer == Replacer::SaveWhole)
            return saveWhole(path, "new").ok();
        // The source is written anew at each call, because a successful rename uses it up and the
        // test replaces the file twice.
        return writeFile(source, "new") && renameOver(source, path);
    };
    // Qt opens a file sharing reading and writing, not deletion, as most programs do. Only Windows
    // lets such a handle stand in the way; elsewhere the file is replaced under it.
#ifdef Q_OS_WIN
    bool const replacedWhileHeld = false;
#else
    bool const replacedWhileHeld = true;
#endif
    QFile holder(path);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    QCOMPARE(replace(), replacedWhileHeld);
    holder.close();
    QCOMPARE(fileBytes(path), QByteArray(replacedWhileHeld ? "new" : "old"));
    QStringList expected { QStringLiteral("Ответ.html") };
    // A refused rename leaves its source lying there, while a refused save must clear away its own
    // temporary file. The Latin name sorts before the Cyrillic one, hence the prepend.
    if (replacer == Replacer::RenameOver && !replacedWhileHeld)
        expected.prepend(QStringLiteral("new.html"));
    QCOMPARE(entriesOf(dir.path()), expected);
    // The old text is put back so that the second attempt, with the handle closed, has something
    // to replace on every platform.
    QVERIFY(writeFile(path, "old"));
    QVERIFY(replace());
    QCOMPARE(fileBytes(path), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
