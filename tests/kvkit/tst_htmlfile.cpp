/*
 * Checks reading and writing of HTML documents on disk: decoding, telling markup from plain text,
 * limits on file kind, size and nesting, and writes that either succeed or leave the old file
 * alone. Most tests put bytes into a temporary folder of their own, call readHTML() and compare
 * the text, where a null string means there is no document. Two decisions are checked against
 * their counterparts as well: readsAsDocument() on bytes in memory must agree with reading the
 * file, and documentRefusal() must agree with Qt's own test for rich text. No state passes between
 * the tests.
 */
#include "htmlfile.h"
#include "htmlwriter.h"

#include "boundedfile.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextDocument>

namespace {

// All letters lie outside ASCII, so a wrong decoding cannot reproduce the phrase by luck. Its 16
// characters take 31 bytes in UTF-8 and 16 in windows-1251.
QString const cyrillic = QStringLiteral("Ответ наставника");

} // namespace

class TestHtmlFile : public QObject {
    Q_OBJECT

private slots:
    void readDecodesByDeclarationOrAsUtf8_data();
    void readDecodesByDeclarationOrAsUtf8();
    void readGivesNullWithoutDocument_data();
    void readGivesNullWithoutDocument();
    void readTellsMarkupAsQtDoes_data();
    void readTellsMarkupAsQtDoes();
    void readTakesOnlyRegularFilesWithinTheCap_data();
    void readTakesOnlyRegularFilesWithinTheCap();
    void readRefusesDocumentsTheLayoutCannotTake_data();
    void readRefusesDocumentsTheLayoutCannotTake();
    void bytesReadAlreadyReadAsDocumentAsTheFileDoes_data();
    void bytesReadAlreadyReadAsDocumentAsTheFileDoes();
    void writtenDocumentReadsBackIntact();
    void writeFormatFollowsSuffix();
    void writeFailsWithoutUsableTarget();
    void failedWriteOnFullDiskKeepsOldDocument();
};

// The rows differ in how the encoding can be known: by default, by a charset in either meta form,
// or by a byte-order mark. The phrase expected after decoding is the same in all of them.
void TestHtmlFile::readDecodesByDeclarationOrAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray const body = "<p>" + cyrillic.toUtf8() + "</p>";
    QByteArray const cp1251 = QTextCodec::codecForName("windows-1251")->fromUnicode(cyrillic);
    QTest::newRow("UTF-8 without any declaration") << QByteArray("<html><body>" + body + "</body></html>");
    QTest::newRow("UTF-8 with a charset declaration")
        << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
    QTest::newRow("windows-1251 with a charset declaration") << QByteArray(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
        "</head><body><p>"
        + cp1251 + "</p></body></html>");
    QString const utf16 = QStringLiteral("<html><body><p>%1</p></body></html>").arg(cyrillic);
    // There is no charset declaration in this row, so the mark at the start has to give the
    // encoding away.
    QTest::newRow("UTF-16 with a byte-order mark")
        << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QChar(QChar::ByteOrderMark) + utf16);
}

void TestHtmlFile::readDecodesByDeclarationOrAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The name has Cyrillic letters and a space, so the path must survive the trip to the file
    // system too.
    QString const path = dir.filePath(QStringLiteral("Кейс1 Вопрос.html"));
    QVERIFY(writeFile(path, bytes));
    QString const text = readHTML(path);
    QVERIFY(text.contains(cyrillic));
}

// The create column separates a missing file from an empty one, as both have no bytes to list.
void TestHtmlFile::readGivesNullWithoutDocument_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing file") << false << QByteArray();
    QTest::newRow("plain words without markup") << true << QByteArray("just a few words");
    QTest::newRow("empty file") << true << QByteArray();
}

void TestHtmlFile::readGivesNullWithoutDocument()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("doc.html"));
    if (create)
        QVERIFY(writeFile(path, bytes));
    // isNull() is stricter than isEmpty(): an empty string that is not null would fail here. A
    // folder given in place of a file must yield null too.
    QVERIFY(readHTML(path).isNull());
    QVERIFY(readHTML(dir.path()).isNull());
}

void TestHtmlFile::bytesReadAlreadyReadAsDocumentAsTheFileDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("document");
    QTest::newRow("a document") << QByteArray("<html><body><p>слово</p></body></html>") << true;
    QTest::newRow("plain words without markup") << QByteArray("just a few words") << false;
    QTest::newRow("an empty file") << QByteArray("") << false;
    // Forty zero bytes make a file that is not empty and yet holds no markup.
    QTest::newRow("zeros") << QByteArray(40, '\0') << false;
}

void TestHtmlFile::bytesReadAlreadyReadAsDocumentAsTheFileDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, document);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("doc.html"));
    QVERIFY(writeFile(path, bytes));
    // The same bytes take both routes, through the file and straight from memory, and both are
    // held to one expected value. A change to one route alone fails on one of these two lines.
    QCOMPARE(!readHTML(path).isEmpty(), document);
    QCOMPARE(readsAsDocument(bytes), document);
}

// The refused rows show the edges of the rule. The first tag has to start before a line break, be
// closed by ">", and carry an element name that Qt knows with no foreign sign in it.
void TestHtmlFile::readTellsMarkupAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markup");
    QTest::newRow("a known element after spaces") << QStringLiteral("  <p>слово") << true;
    QTest::newRow("a known element in capitals with attributes")
        << QStringLiteral("<TABLE border=1>") << true;
    QTest::newRow("an empty element closed in its tag") << QStringLiteral("<br/>слово") << true;
    QTest::newRow("a bang before a known name") << QStringLiteral("<!p>") << true;
    QTest::newRow("a document type") << QStringLiteral("<!DOCTYPE html>слово") << true;
    QTest::newRow("a document type after an XML declaration")
        << QStringLiteral("<?xml version=\"1.0\"?>\n<!doctype html>") << true;
    // There is no tag at all here; the entity alone makes the text count as markup.
    QTest::newRow("an escaped angle bracket in the first line") << QStringLiteral("a &lt; b") << true;
    QTest::newRow("an unknown element") << QStringLiteral("<section>слово</section>") << false;
    QTest::newRow("a known element only after a line break") << QStringLiteral("слово\n<p>") << false;
    QTest::newRow("a tag that is never closed") << QStringLiteral("<p слово") << false;
    QTest::newRow("a sign inside the name") << QStringLiteral("<p-x>") << false;
}

void TestHtmlFile::readTellsMarkupAsQtDoes()
{
    QFETCH(QString, text);
    QFETCH(bool, markup);
    // This ties the table to the Qt library in use. If Qt judged a row differently, the failure
    // would appear here, before the project's own functions are blamed.
    QCOMPARE(Qt::mightBeRichText(text), markup);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("doc.html"));
    QVERIFY(writeFile(path, text.toUtf8()));
    QCOMPARE(!readHTML(path).isNull(), markup);
    // The organiser's check names the document by the same decision.
    QCOMPARE(documentRefusal(text) == DocumentRefusal::NoMarkup, !markup);
}

// The cap is inclusive, which the first two rows pin down from both sides with sizes one byte
// apart. The remaining rows name things whose size says nothing about how much a read would
// return.
void TestHtmlFile::readTakesOnlyRegularFilesWithinTheCap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a document exactly at the cap is read") << QStringLiteral("full.html") << false << true;
    QTest::newRow("a document one byte over the cap is refused")
        << QStringLiteral("big.html") << false << false;
    QTest::newRow("a named pipe is refused without waiting") << QStringLiteral("pipe.html") << true << false;
    QTest::newRow("the endless device is refused") << QStringLiteral("/dev/zero") << true << false;
    QTest::newRow("a link to the endless device is refused") << QStringLiteral("zero.html") << true << false;
}

void TestHtmlFile::readTakesOnlyRegularFilesWithinTheCap()
{
    QFETCH(QString, name);
    QFETCH(bool, unixFile);
    QFETCH(bool, taken);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    // Markup first, then a hole: were the cap not kept, the oversized file would read as a document.
    QByteArray const head = "<html><body><p>" + cyrillic.toUtf8() + "</p>";
    QVERIFY(writeSparseFile(dir.filePath(QStringLiteral("full.html")), head, MaxDocumentFileSize));
    QVERIFY(writeSparseFile(dir.filePath(QStringLiteral("big.html")), head, MaxDocumentFileSize + 1));
    // The pipe and the link are made just for the rows that passed the skip above, so the size
    // rows also run where such files cannot exist.
    if (unixFile) {
        QVERIFY(makePipe(dir.filePath(QStringLiteral("pipe.html"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.html"))));
    }

    // absoluteFilePath() returns a name that is already absolute unchanged, so "/dev/zero" reaches
    // the reader as it stands, while "full.html" is placed in the temporary folder.
    QString const text = readHTML(QDir(dir.path()).absoluteFilePath(name));
    QCOMPARE(text.contains(cyrillic), taken);
}

void TestHtmlFile::readRefusesDocumentsTheLayoutCannotTake_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a table in a table in a table is read") << 3 << true;
    QTest::newRow("3,000 tables nested in each other are refused at once") << 3000 << false;
}

void TestHtmlFile::readRefusesDocumentsTheLayoutCannotTake()
{
    QFETCH(int, depth);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Кейс1 Вопрос.html"));
    // One level costs 26 bytes to open and 18 to close, so 3,000 levels need about 132,000 bytes:
    // a short file can still be nested very deeply.
    QByteArray const open = "<table border=\"1\"><tr><td>";
    QByteArray const close = "</td></tr></table>";
    QVERIFY(
        writeFile(path, "<html><body>" + open.repeated(depth) + cyrillic.toUtf8() + close.repeated(depth)));

    // The clock covers the read and, for the accepted row, the parsing as well. A refusal that
    // came only after long work would fail the limit at the end.
    QElapsedTimer timer;
    timer.start();
    QString const text = readHTML(path);
    QCOMPARE(text.contains(cyrillic), taken);
    if (taken) {
        QTextDocument document;
        document.setHtml(text);
        // Table boundaries turn into line breaks in the plain text, so these are trimmed before
        // comparing.
        QCOMPARE(document.toPlainText().trimmed(), cyrillic);
    }
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

void TestHtmlFile::writtenDocumentReadsBackIntact()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Раздел Итоги.html"));
    QTextDocument document;
    document.setHtml(QStringLiteral("<p><b>%1</b></p>").arg(cyrillic));
    QVERIFY(writeHTML(path, &document));

    QString const text = readHTML(path);
    QVERIFY(text.contains(cyrillic));
    QTextDocument reread;
    reread.setHtml(text);
    // Qt's export adds its own markup around the phrase, so the plain text is compared rather than
    // the HTML.
    QCOMPARE(reread.toPlainText(), cyrillic);
    // The target must be the sole visible file, with no helper file left beside it after a
    // successful write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("Раздел Итоги.html") });
}

void TestHtmlFile::writeFormatFollowsSuffix()
{
    QTemporaryDir dir;
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>%1</p>").arg(cyrillic));
    // The suffix in capitals must still choose HTML. The plain text file must hold exactly the
    // phrase's UTF-8 bytes, with no mark or line break added, and an unknown suffix must fail
    // without creating a file.
    QVERIFY(writeHTML(dir.filePath(QStringLiteral("doc.HTML")), &document));
    QVERIFY(fileBytes(dir.filePath(QStringLiteral("doc.HTML"))).contains("<!DOCTYPE HTML"));
    QVERIFY(writeHTML(dir.filePath(QStringLiteral("doc.txt")), &document));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("doc.txt"))), cyrillic.toUtf8());
    QVERIFY(!writeHTML(dir.filePath(QStringLiteral("doc.unknown")), &document));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("doc.unknown"))));
}

// Three ways to have nothing to write to or from: an empty path, a parent folder that does not
// exist, and a null document. The final listing includes folders, so creating "missing" on the way
// would fail the test too.
void TestHtmlFile::writeFailsWithoutUsableTarget()
{
    QTemporaryDir dir;
    QTextDocument document;
    document.setPlainText(cyrillic);
    QVERIFY(!writeHTML(QString(), &document));
    QVERIFY(!writeHTML(dir.filePath(QStringLiteral("missing/doc.html")), &document));
    QVERIFY(!writeHTML(dir.filePath(QStringLiteral("doc.html")), nullptr));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestHtmlFile::failedWriteOnFullDiskKeepsOldDocument()
{
    SmallDisk disk(64);
    if (!disk.isMounted())
        QSKIP("mounting a small tmpfs is not allowed here, so a full disk cannot be arranged");
    QString const path = disk.filePath(QStringLiteral("Кейс1 Ответ.html"));
    QTextDocument small;
    small.setPlainText(cyrillic);
    // The small document has to fit first, as its bytes are what the failed write must leave
    // behind.
    QVERIFY(writeHTML(path, &small));
    QByteArray const before = fileBytes(path);

    QTextDocument large;
    // 200 x 1024 gives 204,800 characters, one byte apiece in UTF-8 before any markup is added.
    large.setPlainText(QString(200 * 1024, QLatin1Char('x')));
    QVERIFY(!writeHTML(path, &large));
    // The old file is compared byte for byte, which a write that truncated the target before
    // running out of room would not pass. The listing then rules out a visible leftover of the
    // failed attempt.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList { QStringLiteral("Кейс1 Ответ.html") });
}

QTEST_MAIN(TestHtmlFile)
#include "tst_htmlfile.moc"
