/*
 * Runs the helpers of fileutils.h against real temporary folders: making folders, picking unused
 * names, copying files and trees, and telling whether a name stays below a folder. A typical test
 * arranges files, calls one helper, then checks both the returned value and what is left on disk,
 * because a refusal must leave nothing behind. Refusals show up as an empty string, false, -1 or a
 * QDir that does not exist, depending on the helper. Tables of cases come from the slots ending in
 * _data, and an empty expected string in them stands for a refusal. Cases that need pipes or
 * symbolic links are skipped where the system cannot provide them.
 */
#include "fileutils.h"

#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lists the direct children only, sorted by name so that the result can be compared as a whole
// list. Hidden and System are both needed: without System, QDir leaves out dangling links and
// pipes, and a stray one would go unnoticed. A folder that does not exist gives an empty list too,
// so an empty result alone does not prove that the folder is there.
QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file below `path` with its content, as "relative/path=content".
QStringList treeOf(QString const& path)
{
    QStringList tree;
    QDir const root(path);
    // System is not among these filters, so dangling links and pipes do not appear in the tree,
    // unlike in entriesOf().
    QFileInfoList const entries
        = root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (QFileInfo const& entry : entries) {
        // isDir() follows links, so a link back to a parent folder would be descended into again
        // and again. The trees passed in by the tests here hold no links.
        if (entry.isDir()) {
            for (QString const& inner : treeOf(entry.absoluteFilePath()))
                tree << entry.fileName() + QLatin1Char('/') + inner;
            // A folder gets a line of its own, ending in a slash, after the lines of its content.
            // This makes an empty folder visible, and expected lists must keep the order:
            // "sub/a=1" comes before "sub/".
            tree << entry.fileName() + QLatin1Char('/');
        } else {
            tree << entry.fileName() + QLatin1Char('=')
                    + QString::fromUtf8(fileBytes(entry.absoluteFilePath()));
        }
    }
    return tree;
}

} // namespace

// Qt Test calls each private slot as a test, except that a slot ending in _data fills the table
// for the slot of the same name, which then runs once per row. The class has no fields, so tests
// share no state and can run singly. QVERIFY and QCOMPARE return from the slot on failure; the
// temporary folders are local objects, so they are removed on that way out as well.
class TestFileUtils : public QObject {
    Q_OBJECT

private slots:
    void getDirCreatesMissingParents();
    void userFolderInMakesOneFolderForAPlainName_data();
    void userFolderInMakesOneFolderForAPlainName();
    void getDirMakesNoFolderWindowsWouldNameOtherwise_data();
    void getDirMakesNoFolderWindowsWouldNameOtherwise();
    void getNewDirFindsFreeName();
    void getNewDirGivesUpAfterHundredVariants();
    void getNewDirNumbersALongNameWithinTheLimit();
    void surelyLiesWithinTellsInsideFromBeside_data();
    void surelyLiesWithinTellsInsideFromBeside();
    void getNewDirRefusesNamesLeavingParent_data();
    void getNewDirRefusesNamesLeavingParent();
    void getNewDirRefusesNamesWindowsWouldChange_data();
    void getNewDirRefusesNamesWindowsWouldChange();
    void getNewFileNameFindsFreeName_data();
    void getNewFileNameFindsFreeName();
    void getNewFileNameGivesUpAfterHundredVariants();
    void isDirEmptyCountsEveryEntry();
    void copyWithOverwriteReplacesTarget();
    void copyWithOverwriteKeepsTargetOnFailure_data();
    void copyWithOverwriteKeepsTargetOnFailure();
    void copyWithOverwriteOnFullDiskKeepsTarget();
    void copyDirCopiesVisibleTree();
    void copyDirStopsAtExistingFile();
    void copyDirNeedsBothFolders();
    void copyDirRefusesCopyingIntoItself_data();
    void copyDirRefusesCopyingIntoItself();
    void copiesTakeNoPipeOrDeviceAndDoNotWait_data();
    void copiesTakeNoPipeOrDeviceAndDoNotWait();
    void pathInsideAcceptsOnlyNamesBelowFolder_data();
    void pathInsideAcceptsOnlyNamesBelowFolder();
    void pathInsideRefusesLinksLeadingOut();
    void regularFileSizeInsideTakesOnlyFilesInside_data();
    void regularFileSizeInsideTakesOnlyFilesInside();
};

void TestFileUtils::getDirCreatesMissingParents()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("a/b/c"));
    QDir const made = getDir(path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(made.absolutePath(), path);
    // A second call meets a folder that already exists and must return it just the same, not fail
    // or pick another name as getNewDir() does.
    QCOMPARE(getDir(path).absolutePath(), path);

    // "file" is an ordinary file, so no folder can be made below it. getDir() has no error value:
    // a caller learns of the failure by asking the returned QDir whether it exists.
    QString const blocked = dir.filePath(QStringLiteral("file/sub"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    QVERIFY(!getDir(blocked).exists());
}

void TestFileUtils::getDirMakesNoFolderWindowsWouldNameOtherwise_data()
{
    // The bad component stands first in some rows and last in others, so looking at only one end
    // of the path would not pass them all.
    QTest::addColumn<QString>("path");
    QTest::newRow("a missing folder with a trailing dot") << QStringLiteral("new./sub");
    QTest::newRow("a missing folder with a trailing space") << QStringLiteral("new /sub");
    QTest::newRow("a missing last folder with a trailing dot") << QStringLiteral("new/sub.");
    QTest::newRow("a missing folder named like a device") << QStringLiteral("new/con");
    QTest::newRow("a missing folder with a question mark") << QStringLiteral("new?/sub");
}

void TestFileUtils::getDirMakesNoFolderWindowsWouldNameOtherwise()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(!getDir(dir.filePath(path)).exists());
    // In "new/sub." and "new/con" the first component is a fine name, yet it must not be left
    // behind either. Making the folders one by one and stopping at the bad name would leave "new"
    // here.
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestFileUtils::getNewDirFindsFreeName()
{
    QTemporaryDir dir;
    QString const name = QStringLiteral("Иванов Иван");
    // Each successful call also creates the folder, which is what makes the next call move on: the
    // plain name first, then _0. The _1 variant is then occupied by a file, so the third call has
    // to give _2; a check for folders alone would stop at _1.
    QCOMPARE(getNewDir(dir.path(), name), dir.filePath(name));
    QCOMPARE(getNewDir(dir.path(), name), dir.filePath(name + QStringLiteral("_0")));
    QVERIFY(writeFile(dir.filePath(name + QStringLiteral("_1")), "a file takes the name too"));
    QCOMPARE(getNewDir(dir.path(), name), dir.filePath(name + QStringLiteral("_2")));
    QVERIFY(QFileInfo(dir.filePath(name + QStringLiteral("_2"))).isDir());
    // The name holds a %1 of its own. Building the variant by putting the name into a pattern and
    // then calling arg() for the number would replace that marker; the right result is "Группа
    // %1_0".
    QString const percent = QStringLiteral("Группа %1");
    QVERIFY(QDir(dir.path()).mkdir(percent));
    QCOMPARE(getNewDir(dir.path(), percent), dir.filePath(percent + QStringLiteral("_0")));
    // The parent must exist beforehand: getNewDir() does not create it, in contrast to getDir(),
    // which makes missing parents.
    QCOMPARE(getNewDir(dir.filePath(QStringLiteral("missing")), name), QString());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestFileUtils::getNewDirGivesUpAfterHundredVariants()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkdir(QStringLiteral("user")));
    // Takes the variants _0 to _99. With the plain name that makes 101 folders, and the count
    // below shows that the refused call did not add a _100.
    for (int i = 0; i < 100; ++i)
        QVERIFY(root.mkdir(QStringLiteral("user_%1").arg(i)));
    QCOMPARE(getNewDir(dir.path(), QStringLiteral("user")), QString());
    QCOMPARE(entriesOf(dir.path()).size(), 101);
}

// A solution folder is named after a section file, whose name may already be as long as allowed.
void TestFileUtils::getNewDirNumbersALongNameWithinTheLimit()
{
    QTemporaryDir dir;
    // 255 characters is the longest name allowed here. The suffix "_0" needs two of them, so the
    // name is cut to 253 characters before the number is added: 253 + 2 = 255.
    QString const name = QString(255, QLatin1Char('a'));
    QCOMPARE(getNewDir(dir.path(), name), dir.filePath(name));
    QString const numbered = QString(253, QLatin1Char('a')) + QStringLiteral("_0");
    QCOMPARE(getNewDir(dir.path(), name), dir.filePath(numbered));
    QVERIFY(QFileInfo(dir.filePath(numbered)).isDir());
    // A name of 256 characters cannot be used as it is. Cut to 253 it runs into the _0 folder made
    // above, so _1 is the first free variant. Different long names may thus share one series of
    // numbers.
    QCOMPARE(getNewDir(dir.path(), name + QLatin1Char('a')),
        dir.filePath(QString(253, QLatin1Char('a')) + QStringLiteral("_1")));
}

void TestFileUtils::surelyLiesWithinTellsInsideFromBeside_data()
{
    // The first argument is the path in question and the second the folder that should contain it;
    // swapping them turns "a file below it" into "the folder above it". The paths need not exist,
    // and drive letters are judged the same way on every system.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("inside");
    QTest::newRow("the folder itself") << QStringLiteral("/a/b") << QStringLiteral("/a/b") << true;
    QTest::newRow("a file below it") << QStringLiteral("/a/b/c.kvs") << QStringLiteral("/a/b") << true;
    // "/a/bc/d" starts with the text "/a/b", so a bare prefix comparison would call it inside. The
    // match has to end at a separator or at the end of the path.
    QTest::newRow("a folder beside it with a longer name")
        << QStringLiteral("/a/bc/d") << QStringLiteral("/a/b") << false;
    QTest::newRow("the folder above it") << QStringLiteral("/a") << QStringLiteral("/a/b") << false;
    // This root already ends in a slash. Adding another one before comparing would look for "//"
    // and miss "/a/b"; the root of a drive in the next row has the same trait.
    QTest::newRow("anything below the root folder") << QStringLiteral("/a/b") << QStringLiteral("/") << true;
    QTest::newRow("anything below a drive's root") << QStringLiteral("C:/a") << QStringLiteral("C:/") << true;
    QTest::newRow("another drive") << QStringLiteral("D:/a") << QStringLiteral("C:/") << false;
}

void TestFileUtils::surelyLiesWithinTellsInsideFromBeside()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(bool, inside);
    QCOMPARE(surelyLiesWithin(path, root), inside);
}

void TestFileUtils::getNewDirRefusesNamesLeavingParent_data()
{
    QTest::addColumn<QString>("name");
    // Joined to the parent, an empty name gives the parent itself, so it has to be refused before
    // any path is built.
    QTest::newRow("empty name") << QString();
    QTest::newRow("the parent itself") << QStringLiteral(".");
    QTest::newRow("the folder above") << QStringLiteral("..");
    QTest::newRow("climbing out with a slash") << QStringLiteral("../escaped");
    // On Unix a backslash is an ordinary character in a name, but the row expects a refusal on
    // every system.
    QTest::newRow("climbing out with a backslash") << QStringLiteral("..\\escaped");
    QTest::newRow("a nested path") << QStringLiteral("a/b");
}

void TestFileUtils::getNewDirRefusesNamesLeavingParent()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The parent lies one level below the temporary folder, so that "../escaped" would land in a
    // place the test can list. The first listing catches a folder made beside the parent, the
    // second one made inside it.
    QString const parent = dir.filePath(QStringLiteral("users"));
    QVERIFY(QDir().mkdir(parent));
    QCOMPARE(getNewDir(parent, name), QString());
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("users") });
    QVERIFY(entriesOf(parent).isEmpty());
}

void TestFileUtils::getNewDirRefusesNamesWindowsWouldChange_data()
{
    // These rows have no switch for the platform: the names are refused on Unix as well, where the
    // file system itself would accept them.
    QTest::addColumn<QString>("name");
    QTest::newRow("a trailing dot, dropped by Windows") << QStringLiteral("Иванов И.");
    QTest::newRow("a trailing space, dropped by Windows") << QStringLiteral("Иванов ");
    QTest::newRow("the device CON") << QStringLiteral("CON");
    // Windows reserves its device names regardless of letter case and of an extension, so
    // comparing the whole name with "NUL" would not be enough.
    QTest::newRow("the device nul with an extension") << QStringLiteral("nul.txt");
    QTest::newRow("the device lpt1 in small letters") << QStringLiteral("lpt1");
    QTest::newRow("a colon") << QStringLiteral("a:b");
    QTest::newRow("a question mark") << QStringLiteral("кто?");
    QTest::newRow("a line break") << QStringLiteral("a\nb");
}

void TestFileUtils::getNewDirRefusesNamesWindowsWouldChange()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QCOMPARE(getNewDir(dir.path(), name), QString());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestFileUtils::getNewFileNameFindsFreeName_data()
{
    // "existing" names a file put into the folder beforehand, or is empty for none. "expected" is
    // a bare name, to which the test adds the folder.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("an absent name is used as it is")
        << QString() << QStringLiteral("Ответы.zip") << QStringLiteral("Ответы.zip");
    // The number goes before the first dot, not the last one: "Раздел" + "_0" + ".итоги.zip".
    QTest::newRow("a present name with two dots gets _0 after the first part") << QStringLiteral(
        "Раздел.итоги.zip") << QStringLiteral("Раздел.итоги.zip") << QStringLiteral("Раздел_0.итоги.zip");
    QTest::newRow("a present name without a dot gets _0 and no dot, which Windows would drop")
        << QStringLiteral("Ответы") << QStringLiteral("Ответы") << QStringLiteral("Ответы_0");
    // Here the leading folders are cut off and the rest is used, while getNewDir() refuses such a
    // name outright. Either way the result stays in the given folder.
    QTest::newRow("the folder part of the name is dropped")
        << QString() << QStringLiteral("../elsewhere/Ответы.zip") << QStringLiteral("Ответы.zip");
    QTest::newRow("a backslash folder part is dropped")
        << QString() << QStringLiteral("..\\elsewhere\\Ответы.zip") << QStringLiteral("Ответы.zip");
    // After the last separator nothing remains, and an empty file name would mean the folder
    // itself.
    QTest::newRow("a name ending in a separator has no file name")
        << QString() << QStringLiteral("folder/") << QString();
    QTest::newRow("a name with a trailing dot is refused")
        << QString() << QStringLiteral("Ответы.zip.") << QString();
    QTest::newRow("a name with a trailing space is refused")
        << QString() << QStringLiteral("Ответы.zip ") << QString();
    QTest::newRow("a device name with an extension is refused")
        << QString() << QStringLiteral("Aux.zip") << QString();
    QTest::newRow("a name with a colon is refused") << QString() << QStringLiteral("a:b.zip") << QString();
    QTest::newRow("a present name with a percent sign keeps it") << QStringLiteral(
        "Итоги %1.zip") << QStringLiteral("Итоги %1.zip") << QStringLiteral("Итоги %1_0.zip");
}

void TestFileUtils::getNewFileNameFindsFreeName()
{
    QFETCH(QString, existing);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // With an empty name filePath() would give the folder, and writing a file there would fail.
    if (!existing.isEmpty())
        QVERIFY(writeFile(dir.filePath(existing), "old"));
    QStringList const before = entriesOf(dir.path());
    QString const result = getNewFileName(dir.path(), fileName);
    QCOMPARE(result, expected.isEmpty() ? QString() : dir.filePath(expected));
    // Only a name is chosen; no file is created. Nothing on disk reserves the name, so the caller
    // has to create the file before asking for another one. getNewDir() differs in this, as it
    // makes the folder at once.
    QCOMPARE(entriesOf(dir.path()), before);
}

void TestFileUtils::getNewFileNameGivesUpAfterHundredVariants()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.zip")), ""));
    // The plain name and a_0.zip to a_99.zip are all taken, which uses up the hundred variants,
    // and the answer is empty.
    for (int i = 0; i < 100; ++i)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a_%1.zip").arg(i)), ""));
    QCOMPARE(getNewFileName(dir.path(), QStringLiteral("a.zip")), QString());
    // The link points to nothing, so QFileInfo::exists() says false for it, yet the name is
    // occupied. Judging by existence alone would hand out b.zip; the expected answer is b_0.zip.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("b.zip"))));
    QCOMPARE(getNewFileName(dir.path(), QStringLiteral("b.zip")), dir.filePath(QStringLiteral("b_0.zip")));
}

void TestFileUtils::isDirEmptyCountsEveryEntry()
{
    QTemporaryDir dir;
    QVERIFY(isDirEmpty(dir.path()));
    QVERIFY(isDirEmpty(QDir(dir.path())));
    // A missing folder counts as empty, so true does not tell a caller that the folder exists.
    QVERIFY(isDirEmpty(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral(".hidden")), "x"));
    QVERIFY(!isDirEmpty(dir.path()));

    // A dangling link is an entry like any other, though a listing without the System filter would
    // pass over it.
    QTemporaryDir withLink;
    QVERIFY(QFile::link(
        withLink.filePath(QStringLiteral("nowhere")), withLink.filePath(QStringLiteral("dangling"))));
    QVERIFY(!isDirEmpty(withLink.path()));

    QTemporaryDir withFolder;
    QVERIFY(QDir(withFolder.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(!isDirEmpty(QDir(withFolder.path())));
}

void TestFileUtils::copyWithOverwriteReplacesTarget()
{
    QTemporaryDir dir;
    QString const source = dir.filePath(QStringLiteral("source.html"));
    QString const target = dir.filePath(QStringLiteral("target.html"));
    // 200 KiB of one letter and then three others make 204803 bytes. The different tail shows up a
    // copy that stops early or handles only whole blocks.
    QByteArray const content = QByteArray(200 * 1024, 'a') + "end";
    QVERIFY(writeFile(source, content));
    QVERIFY(copyWithOverwrite(source, target));
    QCOMPARE(fileBytes(target), content);
    // The new content is five bytes long and replaces more than 200 KiB. If the target were
    // overwritten in place without being shortened, the old tail would still follow "newer".
    QVERIFY(writeFile(source, "newer"));
    QVERIFY(copyWithOverwrite(source, target));
    QCOMPARE(fileBytes(target), QByteArray("newer"));
    // Copying a file onto itself must succeed and leave the content alone. Emptying the target
    // before reading the source would lose it, since both are the same file.
    QVERIFY(copyWithOverwrite(target, target));
    QCOMPARE(fileBytes(target), QByteArray("newer"));
    // No temporary file used on the way may remain next to the two.
    QCOMPARE(entriesOf(dir.path()),
        (QStringList { QStringLiteral("source.html"), QStringLiteral("target.html") }));
}

void TestFileUtils::copyWithOverwriteKeepsTargetOnFailure_data()
{
    // Both columns are names relative to the temporary folder. In every row the copy has to fail,
    // and target.html, which holds "old", has to survive even where the row aims at something
    // else.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("missing source") << QStringLiteral("missing.html") << QStringLiteral("target.html");
    QTest::newRow("a folder as source") << QStringLiteral("folder") << QStringLiteral("target.html");
    QTest::newRow("target in a missing folder")
        << QStringLiteral("source.html") << QStringLiteral("missing/t.html");
    QTest::newRow("a folder as target") << QStringLiteral("source.html") << QStringLiteral("folder");
    QTest::newRow("a target with a trailing dot, the old target on Windows")
        << QStringLiteral("source.html") << QStringLiteral("target.html.");
    QTest::newRow("a target named like a device")
        << QStringLiteral("source.html") << QStringLiteral("prn.html");
}

void TestFileUtils::copyWithOverwriteKeepsTargetOnFailure()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("source.html")), "new"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("target.html")), "old"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Taken after the setup, so the comparison below shows both leftovers of a failed copy and
    // folders created for the sake of the target, such as "missing".
    QStringList const before = entriesOf(dir.path());
    QVERIFY(!copyWithOverwrite(dir.filePath(source), dir.filePath(target)));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("target.html"))), QByteArray("old"));
    QCOMPARE(entriesOf(dir.path()), before);
    // The listing holds names only and would look the same if a file had taken the place of the
    // folder, so its kind is checked separately.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestFileUtils::copyWithOverwriteOnFullDiskKeepsTarget()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QTemporaryDir dir;
    QString const source = dir.filePath(QStringLiteral("large.html"));
    // This is 307200 bytes, meant not to fit on the small disk, while the old answer of ten bytes
    // does. The source lies on another file system, so only writing the target runs out of room.
    QVERIFY(writeFile(source, QByteArray(300 * 1024, 'x')));
    QString const target = disk.filePath(QStringLiteral("Кейс1 Ответ.html"));
    QVERIFY(writeFile(target, "old answer"));
    QVERIFY(!copyWithOverwrite(source, target));
    QCOMPARE(fileBytes(target), QByteArray("old answer"));
    // A partly written copy must be removed as well; left behind, it would keep the full disk
    // full.
    QCOMPARE(entriesOf(disk.path()), QStringList { QStringLiteral("Кейс1 Ответ.html") });
}

void TestFileUtils::copyDirCopiesVisibleTree()
{
    QTemporaryDir source;
    QTemporaryDir target;
    QDir root(source.path());
    QVERIFY(root.mkpath(QStringLiteral("Картинки/мелкие")));
    QVERIFY(root.mkdir(QStringLiteral(".hiddenFolder")));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Раздел.kvs")), "section"));
    QVERIFY(writeFile(source.filePath(QStringLiteral(".hidden")), "hidden"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Картинки/a.png")), "a"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Картинки/мелкие/b.png")), "b"));
    QVERIFY(writeFile(source.filePath(QStringLiteral(".hiddenFolder/c.png")), "c"));
    // One folder of the source is already present in the target. copyDir() must go on into it; an
    // existing folder is no obstacle, an existing file is.
    QVERIFY(QDir(target.path()).mkdir(QStringLiteral("Картинки")));

    QVERIFY(copyDir(source.path(), target.path()));
    // The hidden file and the hidden folder with c.png are expected to be missing. treeOf() does
    // list hidden entries, so they would appear here if they had been copied.
    QCOMPARE(treeOf(target.path()),
        (QStringList {
            QStringLiteral("Картинки/a.png=a"),
            QStringLiteral("Картинки/мелкие/b.png=b"),
            QStringLiteral("Картинки/мелкие/"),
            QStringLiteral("Картинки/"),
            QStringLiteral("Раздел.kvs=section"),
        }));
}

void TestFileUtils::copyDirStopsAtExistingFile()
{
    QTemporaryDir source;
    QTemporaryDir target;
    // Each file contains its own name, so the comparison below also tells which source a copy came
    // from.
    for (QString const& name :
        { QStringLiteral("a.html"), QStringLiteral("b.html"), QStringLiteral("c.html") })
        QVERIFY(writeFile(source.filePath(name), name.toUtf8()));
    QVERIFY(writeFile(target.filePath(QStringLiteral("b.html")), "kept"));
    QVERIFY(!copyDir(QDir(source.path()), QDir(target.path())));
    // Files are taken in order of name: a.html is copied, b.html is in the way and stops the run,
    // c.html is not reached. Nothing is rolled back, so after a false result the target may hold
    // part of the source.
    QCOMPARE(treeOf(target.path()),
        (QStringList { QStringLiteral("a.html=a.html"), QStringLiteral("b.html=kept") }));
}

void TestFileUtils::copyDirNeedsBothFolders()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.html")), "a"));
    QString const missing = dir.filePath(QStringLiteral("missing"));
    QVERIFY(!copyDir(dir.path(), missing));
    // The target folder has to exist already; copyDir() does not create it and must not leave it
    // behind when it refuses.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!copyDir(missing, dir.path()));
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("a.html") });
}

void TestFileUtils::copyDirRefusesCopyingIntoItself_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // "leftEmpty" is the folder an endless copy would begin to fill. "unixFile" marks a row that
    // needs a symbolic link.
    QTest::addColumn<QString>("leftEmpty");
    QTest::addColumn<bool>("unixFile");
    // Copying into a folder of the source itself would meet its own output: inner would be copied
    // to inner/inner, and so on without end.
    QTest::newRow("a target inside the source") << QStringLiteral("source") << QStringLiteral("source/inner")
                                                << QStringLiteral("source/inner") << false;
    // "looped/back" leads to "looped", so following it would produce back/back/back and deeper.
    // The row only demands that target/back holds nothing; files copied before the link was met
    // may remain in the target.
    QTest::newRow("a source holding a link back to itself")
        << QStringLiteral("looped") << QStringLiteral("target") << QStringLiteral("target/back") << true;
}

void TestFileUtils::copyDirRefusesCopyingIntoItself()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, leftEmpty);
    QFETCH(bool, unixFile);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("source/inner"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("source/a.html")), "a"));
    QString const looped = dir.filePath(QStringLiteral("looped"));
    QVERIFY(QDir().mkdir(looped) && QDir().mkdir(dir.filePath(QStringLiteral("target"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("looped/a.html")), "a"));
    // A symbolic link only where the file system has one; the row that uses it skips elsewhere.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(looped, dir.filePath(QStringLiteral("looped/back"))));
#endif
    QVERIFY(!copyDir(dir.filePath(source), dir.filePath(target)));
    // entriesOf() is also empty for a missing folder, so it does not matter whether target/back
    // was never made or was made and left empty.
    QVERIFY(entriesOf(dir.filePath(leftEmpty)).isEmpty());
}

void TestFileUtils::copiesTakeNoPipeOrDeviceAndDoNotWait_data()
{
    QTest::addColumn<HostileFile>("kind");
    // The result expected from copyDir(). It can be true although the pipe was not copied, because
    // an entry missing from the listing is no failure.
    QTest::addColumn<bool>("treeCopied");
    // A folder listing leaves a pipe out on its own; a link to one is listed and stops the copy.
    QTest::newRow("a named pipe") << HostileFile::Pipe << true;
    QTest::newRow("a link to a pipe") << HostileFile::LinkToPipe << false;
    QTest::newRow("a link to the endless device") << HostileFile::LinkToZero << false;
}

void TestFileUtils::copiesTakeNoPipeOrDeviceAndDoNotWait()
{
    QFETCH(HostileFile, kind);
    QFETCH(bool, treeCopied);
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir source;
    QTemporaryDir target;
    QString const hostile = source.filePath(QStringLiteral("Кейс1 Ответ.html"));
    QVERIFY(makeHostileFile(kind, hostile));
    QString const old = target.filePath(QStringLiteral("old.html"));
    QVERIFY(writeFile(old, "old"));

    // Opening a pipe for reading waits until someone writes to it, and the zero device never comes
    // to an end. The kind of file therefore has to be checked before its content is read, with
    // links followed; otherwise this line would hang and not fail.
    QVERIFY(!copyWithOverwrite(hostile, old));
    QCOMPARE(fileBytes(old), QByteArray("old"));
    QCOMPARE(copyDir(source.path(), target.path()), treeCopied);
    QFileInfo const copied(target.filePath(QStringLiteral("Кейс1 Ответ.html")));
    // exists() follows a link and is false for a dangling one, so isSymLink() is asked too, in
    // case the link itself had been copied.
    QVERIFY(!copied.exists() && !copied.isSymLink());
}

void TestFileUtils::pathInsideAcceptsOnlyNamesBelowFolder_data()
{
    QTest::addColumn<QString>("name");
    // The path expected below the folder, or empty where the name is refused.
    QTest::addColumn<QString>("inside");
    QTest::newRow("a plain file name")
        << QStringLiteral("Кейс1 Ответ.html") << QStringLiteral("Кейс1 Ответ.html");
    QTest::newRow("a file in a subfolder")
        << QStringLiteral("pictures/a.png") << QStringLiteral("pictures/a.png");
    // Single dots are dropped and the path comes back tidied: "./pictures/./a.png" gives
    // "pictures/a.png".
    QTest::newRow("a harmless dot component")
        << QStringLiteral("./pictures/./a.png") << QStringLiteral("pictures/a.png");
    QTest::newRow("an empty name") << QString() << QString();
    QTest::newRow("an absolute path") << QStringLiteral("/etc/passwd") << QString();
    QTest::newRow("a drive letter") << QStringLiteral("C:/Windows/win.ini") << QString();
    // On Windows this means a file in the current folder of drive C, so it leaves the folder
    // although no slash follows the colon.
    QTest::newRow("a drive letter without a slash") << QStringLiteral("c:win.ini") << QString();
    QTest::newRow("climbing out with ..") << QStringLiteral("../other/a.html") << QString();
    QTest::newRow("climbing out after a subfolder") << QStringLiteral("pictures/../../a.html") << QString();
    // Resolved, this would be a.html inside the folder. It is refused all the same: a ".."
    // anywhere in the name is enough, wherever the path would end.
    QTest::newRow("climbing back in still climbs") << QStringLiteral("pictures/../a.html") << QString();
    QTest::newRow("climbing out with backslashes") << QStringLiteral("..\\other\\a.html") << QString();
    QTest::newRow("a leading backslash") << QStringLiteral("\\share\\a.html") << QString();
    // Qt reads paths starting with ":/" from the resources built into the program and not from the
    // disk.
    QTest::newRow("a resource path") << QStringLiteral(":/KVK_VERSION.txt") << QString();
    QTest::newRow("a trailing dot, dropped by Windows") << QStringLiteral("a.html.") << QString();
    QTest::newRow("a trailing space, dropped by Windows") << QStringLiteral("a.html ") << QString();
    QTest::newRow("a folder with a trailing dot") << QStringLiteral("pictures./a.png") << QString();
    QTest::newRow("a folder with a trailing space") << QStringLiteral("pictures /a.png") << QString();
    QTest::newRow("a device name") << QStringLiteral("con") << QString();
    QTest::newRow("a device name with an extension") << QStringLiteral("NUL.html") << QString();
    QTest::newRow("a device name as a folder") << QStringLiteral("LPT1/a.png") << QString();
    QTest::newRow("a colon naming a stream") << QStringLiteral("a.html:stream") << QString();
    QTest::newRow("an asterisk") << QStringLiteral("*.html") << QString();
    QTest::newRow("a question mark") << QStringLiteral("a?.html") << QString();
    QTest::newRow("angle brackets") << QStringLiteral("<a>.html") << QString();
    QTest::newRow("a double quote") << QStringLiteral("\"a\".html") << QString();
    QTest::newRow("a vertical bar") << QStringLiteral("a|b.html") << QString();
    QTest::newRow("a backslash, a folder on Windows") << QStringLiteral("sub\\a.html") << QString();
}

void TestFileUtils::pathInsideAcceptsOnlyNamesBelowFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, inside);
    QTemporaryDir dir;
    QDir const folder(dir.path());
    QCOMPARE(pathInside(folder, name), inside.isEmpty() ? QString() : folder.filePath(inside));
    QString const missing = dir.filePath(QStringLiteral("missing"));
    // The same names are judged alike for a folder that does not exist, so the answer does not
    // promise that the folder or the file is there.
    QCOMPARE(pathInside(QDir(missing), name), inside.isEmpty() ? QString() : QDir(missing).filePath(inside));
}

void TestFileUtils::pathInsideRefusesLinksLeadingOut()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    // A separate temporary folder, so that what the links lead to is really out of reach of the
    // first one.
    QTemporaryDir outside;
    QTemporaryDir dir;
    QDir const folder(dir.path());
    QVERIFY(folder.mkdir(QStringLiteral("real")));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.txt")), "secret"));
    QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("out"))));
    QVERIFY(
        QFile::link(outside.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("file"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("in"))));
    // The target does not exist, but writing through such a link could create it outside the
    // folder. That is why a dangling link must not be treated like a name that is simply still
    // free.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/target"), dir.filePath(QStringLiteral("dangling"))));

    QCOMPARE(pathInside(folder, QStringLiteral("out/a.html")), QString());
    QCOMPARE(pathInside(folder, QStringLiteral("file")), QString());
    QCOMPARE(pathInside(folder, QStringLiteral("dangling")), QString());
    // A link that stays inside is accepted, and the path keeps the name of the link: "in/a.html",
    // not "real/a.html". The file itself need not exist.
    QCOMPARE(pathInside(folder, QStringLiteral("in/a.html")), dir.filePath(QStringLiteral("in/a.html")));
    // Neither "new" nor a.html exists yet. Missing parts at the end are allowed, so the check has
    // to work from the part of the path that does exist.
    QCOMPARE(pathInside(folder, QStringLiteral("real/new/a.html")),
        dir.filePath(QStringLiteral("real/new/a.html")));
}

void TestFileUtils::regularFileSizeInsideTakesOnlyFilesInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unixFile");
    // -1 means that there is no regular file to be had by this name. 0 is a proper size, of an
    // empty file, so callers must not treat it as a refusal.
    QTest::addColumn<qint64>("size");
    // The size is in bytes, not letters: the content "ответ" has five Cyrillic letters of two
    // bytes each in UTF-8, which makes 10.
    QTest::newRow("a plain file") << QStringLiteral("Ответ.html") << false << qint64(10);
    QTest::newRow("an empty file") << QStringLiteral("empty.html") << false << qint64(0);
    QTest::newRow("a file in a subfolder") << QStringLiteral("real/a.html") << false << qint64(3);
    // The size is that of the file the link leads to, 10 bytes as in the first row, not that of
    // the link.
    QTest::newRow("a link to a file inside") << QStringLiteral("inner") << true << qint64(10);
    QTest::newRow("a file through a link to a folder inside")
        << QStringLiteral("in/a.html") << true << qint64(3);
    // The file outside holds the six bytes of "secret", so following the link would give 6 instead
    // of -1.
    QTest::newRow("a link to a file outside") << QStringLiteral("file") << true << qint64(-1);
    QTest::newRow("a file through a link leading out")
        << QStringLiteral("out/secret.txt") << true << qint64(-1);
    QTest::newRow("a dangling link") << QStringLiteral("dangling") << true << qint64(-1);
    QTest::newRow("a folder") << QStringLiteral("real") << false << qint64(-1);
    QTest::newRow("a missing file") << QStringLiteral("missing.html") << false << qint64(-1);
    QTest::newRow("a name climbing out") << QStringLiteral("../secret.txt") << false << qint64(-1);
    QTest::newRow("an empty name") << QString() << false << qint64(-1);
    QTest::newRow("a file named with a trailing dot") << QStringLiteral("dotted.") << false << qint64(-1);
    QTest::newRow("a file named with a trailing space") << QStringLiteral("spaced ") << false << qint64(-1);
    QTest::newRow("a folder named with a trailing dot")
        << QStringLiteral("real./a.html") << false << qint64(-1);
}

void TestFileUtils::regularFileSizeInsideTakesOnlyFilesInside()
{
    QFETCH(QString, name);
    QFETCH(bool, unixFile);
    QFETCH(qint64, size);
    // The setup is the same for all rows, so a row needing links is skipped before anything is
    // made.
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir outside;
    QTemporaryDir dir;
    QDir const folder(dir.path());
    QVERIFY(folder.mkdir(QStringLiteral("real")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Ответ.html")), "ответ"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("empty.html")), ""));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("real/a.html")), "abc"));
    // Made by these names, they keep them here and lose the dot or space on Windows: either way
    // the name does not reach them.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("dotted.")), "dotted"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("spaced ")), "spaced"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.txt")), "secret"));
    // Symbolic links only where the file system has them; the rows that use them skip elsewhere.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("out"))));
    QVERIFY(
        QFile::link(outside.filePath(QStringLiteral("secret.txt")), dir.filePath(QStringLiteral("file"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Ответ.html")), dir.filePath(QStringLiteral("inner"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("in"))));
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/target"), dir.filePath(QStringLiteral("dangling"))));
#endif

    QCOMPARE(regularFileSizeInside(folder, name), size);
}

void TestFileUtils::userFolderInMakesOneFolderForAPlainName_data()
{
    QTest::addColumn<QString>("name");
    // Whether the folder should be made; false means a null result and an untouched base.
    QTest::addColumn<bool>("made");
    QTest::newRow("a plain name") << QStringLiteral("Петров Пётр") << true;
    QTest::newRow("no name") << QString() << false;
    QTest::newRow("the parent folder") << QStringLiteral("..") << false;
    QTest::newRow("a name with a slash") << QStringLiteral("Петров/Пётр") << false;
    QTest::newRow("a name Windows would change") << QStringLiteral("Петров.") << false;
}

void TestFileUtils::userFolderInMakesOneFolderForAPlainName()
{
    QFETCH(QString, name);
    QFETCH(bool, made);
    QTemporaryDir dir;
    // As in the test for getNewDir(), the base lies one level down, so that a name leading upwards
    // would leave a trace in a folder the test lists.
    QString const base = dir.filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkdir(base));

    QString const folder = userFolderIn(base, name);

    // isNull() is stricter than comparing with QString(), which an empty string that is not null
    // would pass too.
    QCOMPARE(folder.isNull(), !made);
    QCOMPARE(entriesOf(base), made ? QStringList { name } : QStringList());
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("place") });
    if (made) {
        QCOMPARE(folder, QDir(base).absoluteFilePath(name));
        // Asking again for the same name returns the same folder and adds no number, while
        // getNewDir() would make "_0" beside it.
        QCOMPARE(userFolderIn(base, name), folder);
    }
    // An empty base would otherwise be the working folder.
    QVERIFY(userFolderIn(QString(), name).isNull());
}

// The guiless variant sets up a QCoreApplication without any windows, so the tests run without a
// display. The include after it is needed because a class with Q_OBJECT is defined in a source
// file, and moc's output for it has to be compiled here, after the class.
QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
