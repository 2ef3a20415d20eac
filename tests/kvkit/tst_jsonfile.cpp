/*
 * Checks reading and writing of JSON records: what counts as a record, which files may be opened,
 * which names may be written, and what remains after a failed write. Tests work in temporary
 * folders of their own and share no state; FillingBuffer stands in for a full device where a short
 * write has to be arranged in memory. Reads report success as a bool and fill an object passed in,
 * so the tests check both the result and the object. Failed writes are judged by the bytes and the
 * folder listing left behind.
 */
#include "jsonfile.h"
#include "recordcheck.h"
#include "savefile.h"

#include "smalldisk.h"
#include "testfiles.h"

#include "workingfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A device that takes only its first `capacity` bytes, as a full disk does.
class FillingBuffer : public QBuffer {
public:
    explicit FillingBuffer(qint64 capacity)
        : m_capacity(capacity)
    {
    }

protected:
    // Reports a short count rather than an error, so a caller has to compare the count with what
    // it asked for. With a capacity of 10 and an empty buffer, a write of 100 bytes stores 10 and
    // returns 10; the next finds no room and stores nothing.
    qint64 writeData(char const* data, qint64 length) override
    {
        qint64 const room = qMax<qint64>(0, m_capacity - size());
        return QBuffer::writeData(data, qMin(length, room));
    }

private:
    qint64 m_capacity;
};

} // namespace

class TestJsonFile : public QObject {
    Q_OBJECT

private slots:
    void readAcceptsOnlyObjectDocuments_data();
    void readAcceptsOnlyObjectDocuments();
    void readWithEmptyNameTouchesNothing();
    void readTakesOnlyRegularFilesWithinTheCap_data();
    void readTakesOnlyRegularFilesWithinTheCap();
    void writeSortsKeysAndIndents();
    void writeIntoMissingFolderFails();
    void writeRefusesNamesWindowsWouldChange_data();
    void writeRefusesNamesWindowsWouldChange();
    void writeAllRejectsShortWrite();
    void failedWriteOnFullDiskKeepsOldFile();
};

void TestJsonFile::readAcceptsOnlyObjectDocuments_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("object with members") << QByteArray(R"({"a": 1, "b": [true]})") << true;
    QTest::newRow("top-level array") << QByteArray("[1, 2]") << false;
    QTest::newRow("top-level string") << QByteArray(R"("text")") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("truncated object") << QByteArray(R"({"a": )") << false;
    // The length is given because a NUL would otherwise end the literal after four bytes, and the
    // row would merely repeat the truncated object.
    QTest::newRow("NUL byte inside") << QByteArray("{\"a\"\0: 1}", 9) << false;
}

void TestJsonFile::readAcceptsOnlyObjectDocuments()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("file.json"));
    QVERIFY(writeFile(path, content));

    // The marker member shows whether a refused read left the caller's object alone, neither
    // cleared nor partly filled.
    QJsonObject object { { QStringLiteral("untouched"), true } };
    QCOMPARE(readJSON(path, object), accepted);
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // comma.
    if (!accepted)
        QCOMPARE(object, (QJsonObject { { QStringLiteral("untouched"), true } }));
}

// The working folder is an empty temporary one, so a file created there because of the empty name
// would show up in the listing. A missing file must fail in the same quiet way.
void TestJsonFile::readWithEmptyNameTouchesNothing()
{
    QTemporaryDir dir;
    CurrentFolder const entered(dir.path());
    QVERIFY(entered.isEntered());
    QJsonObject object;
    bool const result = readJSON(QString(), object);
    QStringList const entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY(!result);
    QVERIFY(entries.isEmpty());
    QVERIFY(!readJSON(dir.filePath(QStringLiteral("missing.json")), object));
}

void TestJsonFile::readTakesOnlyRegularFilesWithinTheCap_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a record at the cap is read") << QStringLiteral("at the cap") << true;
    QTest::newRow("a record one byte over the cap is not") << QStringLiteral("over the cap") << false;
    QTest::newRow("a named pipe is not opened") << QStringLiteral("pipe") << false;
    QTest::newRow("a link to a named pipe is not opened") << QStringLiteral("link to a pipe") << false;
    QTest::newRow("a link to the endless device is not read") << QStringLiteral("device") << false;
}

// A read that opened the pipe would wait here for ever and the test would time out.
void TestJsonFile::readTakesOnlyRegularFilesWithinTheCap()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    // "pipe" matches both the pipe and the link to it. These rows are skipped before a folder is
    // made.
    bool const special = kind.contains(QLatin1String("pipe")) || kind == QLatin1String("device");
    if (special)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("record.json"));
    // An object padded with spaces to the size wanted: JSON ignores them.
    QByteArray const object = "{ \"a\": 1 }";
    if (kind == QLatin1String("at the cap") || kind == QLatin1String("over the cap")) {
        // The object takes 10 bytes, so the padding is the cap minus 10, or one space more for the
        // row over the cap. The content stays valid JSON, which leaves the size as the sole ground
        // for refusal.
        qint64 const size = MaxRecordFileSize + (kind == QLatin1String("over the cap") ? 1 : 0);
        QVERIFY(writeFile(path, object + QByteArray(int(size - object.size()), ' ')));
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY(makePipe(path));
    } else if (kind == QLatin1String("link to a pipe")) {
        QVERIFY(makePipe(dir.filePath(QStringLiteral("pipe"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")), path));
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    QJsonObject read;
    QCOMPARE(readJSON(path, read), taken);
    // After a refusal the object is still empty, and a missing member converts to 0.
    QCOMPARE(read.value(QStringLiteral("a")).toInt(), taken ? 1 : 0);
}

// The members go in as name, id, cases and must come out as cases, id, name. Equal objects thus
// give equal files, whatever the order of insertion.
void TestJsonFile::writeSortsKeysAndIndents()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("section.kvs"));
    QJsonObject object;
    object.insert(QStringLiteral("name"), QStringLiteral("Раздел"));
    object.insert(QStringLiteral("id"), 7);
    object.insert(QStringLiteral("cases"), QJsonArray());
    QVERIFY(writeJSON(path, object));

    QByteArray const bytes = fileBytes(path);
    QCOMPARE(bytes, QJsonDocument(object).toJson());
    QVERIFY(bytes.indexOf("\"cases\"") < bytes.indexOf("\"id\""));
    QVERIFY(bytes.indexOf("\"id\"") < bytes.indexOf("\"name\""));
    QVERIFY(bytes.contains("\n    \"id\": 7"));

    QJsonObject read;
    QVERIFY(readJSON(path, read));
    QCOMPARE(read, object);
}

void TestJsonFile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("missing/file.json"));
    QVERIFY(!writeJSON(path, QJsonObject()));
    // The missing parent must not be created on the way to failing.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!writeJSON(QString(), QJsonObject()));
}

// Windows drops trailing dots and spaces, keeps device names reserved in any case and even with an
// extension, and on NTFS reads a colon as a stream of the file before it. The rows carry no
// platform condition, so the names are refused on other systems too.
void TestJsonFile::writeRefusesNamesWindowsWouldChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a trailing dot, the old file on Windows") << QStringLiteral("Settings.json.");
    QTest::newRow("a trailing space, the old file on Windows") << QStringLiteral("Settings.json ");
    QTest::newRow("a device name with an extension") << QStringLiteral("con.json");
    QTest::newRow("a device name in mixed case") << QStringLiteral("Nul");
    QTest::newRow("a colon naming a stream of the old file") << QStringLiteral("Settings.json:x");
    QTest::newRow("a question mark") << QStringLiteral("what?.json");
}

void TestJsonFile::writeRefusesNamesWindowsWouldChange()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QString const old = dir.filePath(QStringLiteral("Settings.json"));
    QVERIFY(writeFile(old, "{}"));
    // The new content differs from the old "{}", so a write that landed in Settings.json would
    // show in the bytes. Hidden entries are listed as well, to catch a file under another name.
    QVERIFY(!writeJSON(dir.filePath(name), QJsonObject { { QStringLiteral("a"), 1 } }));
    QCOMPARE(fileBytes(old), QByteArray("{}"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Settings.json") });
}

void TestJsonFile::writeAllRejectsShortWrite()
{
    FillingBuffer full(10);
    QVERIFY(full.open(QIODevice::WriteOnly));
    QVERIFY(!writeAll(full, QByteArray(100, 'x')));

    // The second buffer has ample room, so a writeAll() that refused everything could not pass.
    FillingBuffer roomy(1000);
    QVERIFY(roomy.open(QIODevice::WriteOnly));
    QVERIFY(writeAll(roomy, QByteArray(100, 'x')));
    QCOMPARE(roomy.data(), QByteArray(100, 'x'));
}

// The small record must be written first, for it supplies the bytes that have to survive. The
// large one holds 204,800 characters in a single member; its failure may change neither those
// bytes nor the visible listing.
void TestJsonFile::failedWriteOnFullDiskKeepsOldFile()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QString const path = disk.filePath(QStringLiteral("Settings.json"));
    QJsonObject const small { { QStringLiteral("sectionsPath"), QStringLiteral("sections") } };
    QVERIFY(writeJSON(path, small));
    QByteArray const before = fileBytes(path);

    QJsonObject const large { { QStringLiteral("blob"), QString(200 * 1024, QLatin1Char('x')) } };
    QVERIFY(!writeJSON(path, large));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList { QStringLiteral("Settings.json") });
}

// Nothing here draws or lays out text, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestJsonFile)
#include "tst_jsonfile.moc"
