// The note of which file system held the shared solutions folder: whatever lies in its place,
// a record that does not read as one for this solutions folder is no record.
#include "knownshare.h"

#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Each test gets its own temporary folder, so no record left by one test can answer for another. A
// missing or refused record reads as an empty string, which is what the negative checks compare
// with.
class TestKnownShare : public QObject {
    Q_OBJECT

private slots:
    void aRecordReadsBackForItsSolutionsFolderOnly();
    void whatIsNoRecordGivesNone_data();
    void whatIsNoRecordGivesNone();
    void hostileFilesInItsPlaceGiveNone_data();
    void hostileFilesInItsPlaceGiveNone();
};

void TestKnownShare::aRecordReadsBackForItsSolutionsFolderOnly()
{
    QTemporaryDir dir;
    QString const data = dir.filePath(QStringLiteral("localData"));
    // Nothing creates localData beforehand, so the record has to succeed with that folder still
    // missing.
    QVERIFY(KnownShare::record(
        data, QStringLiteral("/mnt/school/solutions"), QStringLiteral("/mnt/school|//srv/a")));

    // Asked with a trailing slash that the recorded path lacks: both spellings must count as the
    // same solutions folder.
    QCOMPARE(KnownShare::recordedFileSystem(data, QStringLiteral("/mnt/school/solutions/")),
        QStringLiteral("/mnt/school|//srv/a"));
    QCOMPARE(KnownShare::recordedFileSystem(data, QStringLiteral("/mnt/other/solutions")), QString());
    QCOMPARE(KnownShare::recordedFileSystem(QString(), QStringLiteral("/mnt/school/solutions")), QString());
}

void TestKnownShare::whatIsNoRecordGivesNone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("an empty file") << QByteArray();
    // Cut inside the string value, so it does not parse as JSON at all, unlike the two rows below,
    // which parse but lack what a record needs.
    QTest::newRow("a file cut short") << QByteArray(R"({"solutionsPath": "/mnt/school/solu)");
    QTest::newRow("an array at the top") << QByteArray(R"(["/mnt/school/solutions"])");
    QTest::newRow("a record without the folder it is for") << QByteArray(R"({"fileSystem": "/|x"})");
}

void TestKnownShare::whatIsNoRecordGivesNone()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(KnownShare::fileName()), content));

    QCOMPARE(KnownShare::recordedFileSystem(dir.path(), QStringLiteral("/mnt/school/solutions")), QString());
}

void TestKnownShare::hostileFilesInItsPlaceGiveNone_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::newRow("a named pipe, not waited on") << HostileFile::Pipe;
    QTest::newRow("a link to the endless device, not read") << HostileFile::LinkToZero;
    QTest::newRow("a folder") << HostileFile::Folder;
    QTest::newRow("a file larger than any record") << HostileFile::Oversize;
}

void TestKnownShare::hostileFilesInItsPlaceGiveNone()
{
    QFETCH(HostileFile, kind);
    // Decided before anything is created, since these kinds of file cannot be made on every
    // platform.
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    // Names the very folder asked about below, so an empty answer cannot be put down to a record
    // meant for another folder.
    QByteArray const record = R"({"fileSystem": "/|x", "solutionsPath": "/mnt/school/solutions"})";
    QVERIFY(makeHostileFile(kind, dir.filePath(KnownShare::fileName()), 64 * 1024, record));

    QCOMPARE(KnownShare::recordedFileSystem(dir.path(), QStringLiteral("/mnt/school/solutions")), QString());
}

QTEST_MAIN(TestKnownShare)
#include "tst_knownshare.moc"
