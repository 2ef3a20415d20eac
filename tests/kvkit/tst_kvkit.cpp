/*
 * Checks the library's shared instance, its version text, the host version and what init() does to
 * zip entry names. The host version test diverts Qt messages into messagesSeen, so it can demand
 * silence as well as an empty result.
 */
#include "archive.h"
#include "kvkit.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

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
    // The earlier handler goes back before the comparisons, so a failed check cannot leave later
    // messages going into the list.
    qInstallMessageHandler(previous);
    QCOMPARE(version, QString());
    QCOMPARE(messagesSeen, QStringList());
}

// Through the library's own archive writer: on Windows QuaZip is linked statically into the
// library, so a QuaZip used here directly would be a second copy that init() never reaches.
void TestKVKit::initMakesZipEntryNamesIbm866()
{
    KVKit::instance()->init();
    QTemporaryDir source;
    QTemporaryDir work;
    QString const entryName = QStringLiteral("Ответ.html");
    QVERIFY(writeFile(source.filePath(entryName), "x"));
    QString const archivePath = work.filePath(QStringLiteral("names.zip"));
    QVERIFY(compress(source.path(), archivePath));

    QByteArray const bytes = fileBytes(archivePath);
    QByteArray const ibm866 = QTextCodec::codecForName("IBM 866")->fromUnicode(entryName);
    QVERIFY(bytes.contains(ibm866));
    // The five Cyrillic letters take ten bytes in UTF-8 and five in IBM 866, so the two checks
    // together show which encoding the archive holds.
    QVERIFY(!bytes.contains(entryName.toUtf8()));
}

QTEST_GUILESS_MAIN(TestKVKit)
#include "tst_kvkit.moc"
