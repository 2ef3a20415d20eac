/*
 * Checks the library's shared object, its version text, and the set-up it does for zip archives.
 * The version tests compare exact strings, so stray white space would fail them. The archive test
 * runs init() first and then searches the raw bytes of a written file for the entry name.
 */
#include "kvkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

QStringList messagesSeen;

void recordMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    messagesSeen.append(message);
}

} // namespace

class TestKVKit : public QObject {
    Q_OBJECT

private slots:
    void instanceIsOneObject();
    void libraryVersionIsExactlyTheBundledText();
    void hostVersionIsEmptyWithoutHostResource();
    void initMakesZipEntryNamesIbm866();
};

void TestKVKit::instanceIsOneObject()
{
    QVERIFY(KVKit::instance() != nullptr);
    QCOMPARE(KVKit::instance(), KVKit::instance());
}

void TestKVKit::libraryVersionIsExactlyTheBundledText()
{
    QCOMPARE(KVKit::instance()->getVersion(), QStringLiteral(KVK_PROJECT_VERSION));
}

void TestKVKit::hostVersionIsEmptyWithoutHostResource()
{
    messagesSeen.clear();
    QtMessageHandler const previous = qInstallMessageHandler(recordMessage);
    QString const version = getVersion();
    // The old handler goes back before any comparison, because a failing QCOMPARE returns at once
    // and would leave the recorder installed for later tests.
    qInstallMessageHandler(previous);
    QCOMPARE(version, QString());
    QCOMPARE(messagesSeen, QStringList());
}

void TestKVKit::initMakesZipEntryNamesIbm866()
{
    KVKit::instance()->init();
    QTemporaryDir dir;
    QString const archivePath = dir.filePath(QStringLiteral("names.zip"));
    QString const entryName = QStringLiteral("Ответ.html");
    {
        // The inner scope ends the archive objects before the file is read back; entry must be
        // closed before zip.
        QuaZip zip(archivePath);
        QVERIFY(zip.open(QuaZip::mdCreate));
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName)));
        entry.write("x");
        entry.close();
        zip.close();
    }
    QFile archive(archivePath);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QByteArray const bytes = archive.readAll();
    // IBM 866 uses one byte for a Cyrillic letter and UTF-8 two, so the two encodings of this name
    // cannot be mistaken for each other.
    QByteArray const ibm866 = QTextCodec::codecForName("IBM 866")->fromUnicode(entryName);
    QVERIFY(bytes.contains(ibm866));
    QVERIFY(!bytes.contains(entryName.toUtf8()));
}

QTEST_GUILESS_MAIN(TestKVKit)
#include "tst_kvkit.moc"
