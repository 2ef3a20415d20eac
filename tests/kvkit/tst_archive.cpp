#include "archive.h"
#include "kvkit.h"

#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

struct Entry {
    QString name;
    QByteArray content;
    bool symbolicLink = false;
};

quint32 const symbolicLinkAttributes = 0120777u << 16;

QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes an archive whose entries carry exactly the given names, as a hostile or foreign tool may.
bool makeArchive(QString const& path, QList<Entry> const& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (Entry const& entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.symbolicLink)
            info.externalAttr = symbolicLinkAttributes;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size())
            return false;
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

QStringList archiveNames(QString const& path)
{
    QStringList names = JlCompress::getFileList(path);
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestArchive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void compressedFolderExtractsToSameTree();
    void cyrillicEntryNamesAreIbm866AndComeBack();
    void compressReplacesOlderArchive();
    void compressFailureKeepsOlderArchive_data();
    void compressFailureKeepsOlderArchive();
    void compressOnFullDiskKeepsOlderArchive();
    void extractNeedsReadableArchiveWithEntries_data();
    void extractNeedsReadableArchiveWithEntries();
    void extractRefusesEntriesLeavingFolder_data();
    void extractRefusesEntriesLeavingFolder();
    void extractRefusesLinkInTargetLeadingOut();
};

void TestArchive::initTestCase()
{
    KVKit::instance()->init();
}

void TestArchive::compressedFolderExtractsToSameTree()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("sub/deeper")));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Раздел.kvsol")), "{}"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("sub/deeper/a.html")), "<p>a</p>"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    QVERIFY(compress(source.path(), archive));
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("answers.zip") });

    QString const target = work.filePath(QStringLiteral("unpacked"));
    QVERIFY(extract(archive, target));
    QCOMPARE(fileBytes(target + QStringLiteral("/Раздел.kvsol")), QByteArray("{}"));
    QCOMPARE(fileBytes(target + QStringLiteral("/sub/deeper/a.html")), QByteArray("<p>a</p>"));
}

void TestArchive::cyrillicEntryNamesAreIbm866AndComeBack()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QString const name = QStringLiteral("Раздел Кейс1 Ответ.html");
    QVERIFY(writeFile(source.filePath(name), "answer"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    QVERIFY(compress(source.path(), archive));

    QByteArray const bytes = fileBytes(archive);
    QVERIFY(bytes.contains(QTextCodec::codecForName("IBM 866")->fromUnicode(name)));
    QVERIFY(!bytes.contains(name.toUtf8()));

    QVERIFY(extract(archive, work.filePath(QStringLiteral("out"))));
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("out"))), QStringList { name });
}

void TestArchive::compressReplacesOlderArchive()
{
    QTemporaryDir source;
    QTemporaryDir work;
    QVERIFY(writeFile(source.filePath(QStringLiteral("new.html")), "new"));
    QString const archive = work.filePath(QStringLiteral("answers.zip"));
    QVERIFY(writeFile(archive, "an older file of that name"));
    QVERIFY(compress(source.path(), archive));
    QCOMPARE(archiveNames(archive), QStringList { QStringLiteral("new.html") });
    QCOMPARE(entriesOf(work.path()), QStringList { QStringLiteral("answers.zip") });
    // Handed on to the organiser: readable by others, not private like a temporary file.
    QVERIFY(QFileInfo(archive).permissions().testFlag(QFileDevice::ReadOther));
}

void TestArchive::compressFailureKeepsOlderArchive_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("archive");
    QTest::newRow("missing folder") << QStringLiteral("missing") << QStringLiteral("answers.zip");
    QTest::newRow("a file instead of a folder")
        << QStringLiteral("answers.zip") << QStringLiteral("answers.zip");
    QTest::newRow("archive in a missing folder")
        << QStringLiteral("source") << QStringLiteral("missing/a.zip");
    QTest::newRow("archive path that is a folder") << QStringLiteral("source") << QStringLiteral("source");
    QTest::newRow("empty archive path") << QStringLiteral("source") << QString();
}

void TestArchive::compressFailureKeepsOlderArchive()
{
    QFETCH(QString, folder);
    QFETCH(QString, archive);
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("source")));
    QVERIFY(writeFile(work.filePath(QStringLiteral("source/a.html")), "a"));
    QVERIFY(writeFile(work.filePath(QStringLiteral("answers.zip")), "older archive"));
    QStringList const before = entriesOf(work.path());
    QVERIFY(!compress(work.filePath(folder), archive.isEmpty() ? QString() : work.filePath(archive)));
    QCOMPARE(fileBytes(work.filePath(QStringLiteral("answers.zip"))), QByteArray("older archive"));
    QCOMPARE(entriesOf(work.path()), before);
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("source"))), QStringList { QStringLiteral("a.html") });
}

void TestArchive::compressOnFullDiskKeepsOlderArchive()
{
    // On a nearly full disk QuaZip can report success for an archive whose last bytes never
    // reached the disk. Sizes around the disk's capacity are tried; each attempt must either
    // leave a complete archive or fail with the older file untouched.
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QTemporaryDir source;
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeFile(source.filePath(QStringLiteral("Раздел Кейс%1 Ответ.html").arg(i)), "x"));
    QString const archive = disk.filePath(QStringLiteral("answers.zip"));
    int failures = 0;
    for (int size = 40000; size < 66000; size += 293) {
        QByteArray const noise = randomBytes(size);
        QVERIFY(writeFile(source.filePath(QStringLiteral("picture.png")), noise));
        QVERIFY(writeFile(archive, "older archive"));
        if (compress(source.path(), archive)) {
            QTemporaryDir out;
            QVERIFY2(extract(archive, out.path()), qPrintable(QString::number(size)));
            QCOMPARE(fileBytes(out.filePath(QStringLiteral("picture.png"))), noise);
        } else {
            ++failures;
            QCOMPARE(fileBytes(archive), QByteArray("older archive"));
        }
        QCOMPARE(entriesOf(disk.path()), QStringList { QStringLiteral("answers.zip") });
    }
    QVERIFY2(failures > 0, "the disk never filled up, so the failure path was not exercised");
}

void TestArchive::extractNeedsReadableArchiveWithEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("makeEmptyArchive");
    QTest::newRow("a valid archive without entries") << QByteArray() << true;
    QTest::newRow("a file that is no archive") << QByteArray("not a zip archive at all") << false;
    QTest::newRow("an empty file") << QByteArray() << false;
    QTest::newRow("a truncated archive") << QByteArray("PK\x03\x04\x14\x00\x00\x00") << false;
}

void TestArchive::extractNeedsReadableArchiveWithEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, makeEmptyArchive);
    QTemporaryDir work;
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeEmptyArchive ? makeArchive(archive, {}) : writeFile(archive, bytes));
    QString const target = work.filePath(QStringLiteral("out"));
    QVERIFY(!extract(archive, target));
    QVERIFY(entriesOf(target).isEmpty());
    QVERIFY(!extract(work.filePath(QStringLiteral("missing.zip")), target));
}

void TestArchive::extractRefusesEntriesLeavingFolder_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    Entry const good { QStringLiteral("good.txt"), "good" };
    QTest::newRow("an entry climbing out with ..")
        << QList<Entry> { good, { QStringLiteral("../escaped.txt"), "bad" } };
    QTest::newRow("an entry climbing out below a subfolder")
        << QList<Entry> { good, { QStringLiteral("sub/../../escaped.txt"), "bad" } };
    QTest::newRow("an absolute entry")
        << QList<Entry> { good, { QStringLiteral("@ABS@/escaped.txt"), "bad" } };
    QTest::newRow("an entry with a drive letter")
        << QList<Entry> { good, { QStringLiteral("C:/escaped.txt"), "bad" } };
    QTest::newRow("an entry with a backslash")
        << QList<Entry> { good, { QStringLiteral("..\\escaped.txt"), "bad" } };
    QTest::newRow("a harmless name with a backslash")
        << QList<Entry> { good, { QStringLiteral("sub\\x.txt"), "bad" } };
    QTest::newRow("a symbolic link entry and a file through it") << QList<Entry> { good,
        { QStringLiteral("link"), "@ABS@", true }, { QStringLiteral("link/escaped.txt"), "bad" } };
    QTest::newRow("a symbolic link entry alone")
        << QList<Entry> { good, { QStringLiteral("link"), "@ABS@", true } };
}

void TestArchive::extractRefusesEntriesLeavingFolder()
{
    QFETCH(QList<Entry>, entries);
    QTemporaryDir work;
    QString const outside = work.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(outside));
    QString const target = work.filePath(QStringLiteral("target/inner"));
    QVERIFY(QDir().mkpath(target));
    for (Entry& entry : entries) {
        entry.name.replace(QStringLiteral("@ABS@"), outside);
        entry.content.replace("@ABS@", outside.toUtf8());
    }
    QString const archive = work.filePath(QStringLiteral("hostile.zip"));
    QVERIFY(makeArchive(archive, entries));

    QVERIFY(!extract(archive, target));
    QVERIFY(entriesOf(target).isEmpty());
    QVERIFY(entriesOf(outside).isEmpty());
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("target"))), QStringList { QStringLiteral("inner") });
    QCOMPARE(entriesOf(work.path()),
        (QStringList { QStringLiteral("hostile.zip"), QStringLiteral("outside"), QStringLiteral("target") }));
}

void TestArchive::extractRefusesLinkInTargetLeadingOut()
{
    QTemporaryDir work;
    QString const outside = work.filePath(QStringLiteral("outside"));
    QString const target = work.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QDir().mkdir(target));
    QVERIFY(QFile::link(outside, target + QStringLiteral("/pictures")));
    QString const archive = work.filePath(QStringLiteral("a.zip"));
    QVERIFY(makeArchive(archive, { { QStringLiteral("pictures/a.png"), "bad" } }));
    QVERIFY(!extract(archive, target));
    QVERIFY(entriesOf(outside).isEmpty());
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
