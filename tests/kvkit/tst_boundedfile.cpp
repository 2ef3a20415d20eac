/*
 * Runs the size-limited file readers against real files on disk: ordinary files, files at and just
 * over a limit, folders, links, pipes and /dev/zero. initTestCase builds one tree under m_root
 * that the tests by name share, while tests that need a special or changing file make a temporary
 * folder of their own. The tests with a _data partner run once for each row it lists. Results are
 * judged by the bytes, by null against empty, and by the FileRefusal handed back, and several
 * tests put one file through more than one reader to see that they agree.
 */
#include "boundedfile.h"
#include "htmlfile.h"
#include "resourcefile.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

// Lets FileRefusal travel through QVariant, which QTest::addColumn and QFETCH need for a column of
// this type.
Q_DECLARE_METATYPE(FileRefusal)

namespace {

// The two texts differ, so a page's text tells which side of the folder it came from. Being
// Cyrillic, the inside text is matched only if the UTF-8 bytes were decoded correctly.
QString const insideText = QStringLiteral("Текст из папки раздела");
QString const secretText = QStringLiteral("Чужой секрет");

// The charset named in the page and the toUtf8 at the end must agree, or insideText would not be
// found after reading.
QByteArray document(QString const& text)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>%1</p></body></html>")
        .arg(text)
        .toUtf8();
}

// The buffer writes into bytes through a pointer, so bytes is declared first and outlives it. The
// image is encoded fully in memory; the caller decides where it is stored.
QByteArray png(QSize const& size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Different sizes let a test tell from the picture's dimensions alone which file was decoded: 20
// by 10 is from the section, 40 by 40 from outside.
QSize const insideSize(20, 10);
QSize const secretSize(40, 40);

} // namespace

// QTest calls the private slots as tests, apart from initTestCase and the _data methods, which it
// calls at their own moments. The tree in m_root is built once and shared, so a test that changed
// a file under section would disturb the later ones.
class TestBoundedFile : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; if it fails, QTest runs none of the tests.
    void initTestCase();

    void readBoundedFileTakesOnlySmallRegularFiles_data();
    void readBoundedFileTakesOnlySmallRegularFiles();
    void nothingIsReadFromOutsideTheFolder_data();
    void nothingIsReadFromOutsideTheFolder();
    void aLinkInsideGivesTheFileItLeadsTo();
    void whatIsNoSmallRegularFileIsRefusedWithoutWaiting_data();
    void whatIsNoSmallRegularFileIsRefusedWithoutWaiting();
    void aLinkIsOpenedWhereItLeads_data();
    void aLinkIsOpenedWhereItLeads();
    void aFileInAnOpenFolderIsReadByItsName();
    void aFileThatGrowsAfterTheOpenIsReadUpToTheCap_data();
    void aFileThatGrowsAfterTheOpenIsReadUpToTheCap();

private:
    // Kept out of the slots so that QTest does not run it as a test.
    void makeUnixFiles();
    // Takes a name relative to the root; it joins the strings and does not look at the disk.
    QString path(QString const& name) const { return m_root.filePath(name); }
    QDir section() const { return QDir(path(QStringLiteral("section"))); }

    // Created with the test object and deleted with it, together with all the files below it.
    QTemporaryDir m_root;
};

// root/outside holds what must never be read; root/section is the section folder with its own
// documents and pictures and every kind of way out.
void TestBoundedFile::initTestCase()
{
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("section/sub")));
    // Folders with the extensions of a document and a picture, so that their refusal comes from
    // what they are and not from how they are called.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("section/folder.html")));
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("section/folder.png")));
    QVERIFY(writeFile(path(QStringLiteral("outside/secret.html")), document(secretText)));
    QVERIFY(writeFile(path(QStringLiteral("outside/secret.png")), png(secretSize, Qt::red)));

    // The same valid content goes into the accepted and the oversized files, so a refusal of
    // big.html or big.png cannot be put down to a broken document or picture.
    QByteArray const insideDocument = document(insideText);
    QByteArray const insidePicture = png(insideSize, Qt::green);
    for (QString const& name : { QStringLiteral("section/inside"), QStringLiteral("section/sub/deeper") }) {
        QVERIFY(writeFile(path(name + QStringLiteral(".html")), insideDocument));
        QVERIFY(writeFile(path(name + QStringLiteral(".png")), insidePicture));
    }
    // full.* is exactly at the cap and big.* one byte above it, which fixes the limit as
    // inclusive. The real content stands at the start, so full.html and full.png can still be
    // parsed.
    QVERIFY(writeSparseFile(path(QStringLiteral("section/full.html")), insideDocument, MaxDocumentFileSize));
    QVERIFY(writeSparseFile(path(QStringLiteral("section/full.png")), insidePicture, MaxPictureFileSize));
    QVERIFY(
        writeSparseFile(path(QStringLiteral("section/big.html")), insideDocument, MaxDocumentFileSize + 1));
    QVERIFY(writeSparseFile(path(QStringLiteral("section/big.png")), insidePicture, MaxPictureFileSize + 1));

    // A failed check inside makeUnixFiles returns from that method alone but still marks this one
    // as failed, so it is the last step here.
    makeUnixFiles();
}

// Links, the endless device and pipes, only where the file system has them; the rows that use
// them skip elsewhere.
void TestBoundedFile::makeUnixFiles()
{
#ifndef Q_OS_WIN
    for (QString const& suffix : { QStringLiteral(".html"), QStringLiteral(".png") }) {
        // QFile::link takes the target first and the new link second. The targets are absolute, so
        // a link works no matter which folder it lies in.
        QVERIFY(QFile::link(path(QStringLiteral("section/inside") + suffix),
            path(QStringLiteral("section/inner-link") + suffix)));
        // The link lies in the section and has an ordinary name; only following it shows that it
        // ends outside.
        QVERIFY(QFile::link(
            path(QStringLiteral("outside/secret") + suffix), path(QStringLiteral("section/out") + suffix)));
        // The device reports a size of zero yet never runs out of bytes, so a check of the size
        // alone would let it through.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("section/zero") + suffix)));
        // Opening a pipe for reading normally blocks until someone opens it for writing, and
        // nobody does here: a reader that opened it plainly would hang the test.
        QVERIFY(makePipe(path(QStringLiteral("section/pipe") + suffix)));
    }
    // With a linked folder, outdir/secret.html contains no dots and still ends up at
    // outside/secret.html.
    QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("section/outdir"))));
#endif
}

// Columns taken and size are separate because an empty file and a refused one both give zero
// bytes; only a null result marks the refusal.
void TestBoundedFile::readBoundedFileTakesOnlySmallRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<bool>("taken");
    // The values in a row must have exactly the column types, hence the qint64 casts in the rows
    // below.
    QTest::addColumn<qint64>("size");

    QTest::newRow("a small regular file is taken whole")
        << QStringLiteral("small") << false << true << qint64(5);
    QTest::newRow("an empty file gives no bytes but is taken")
        << QStringLiteral("empty") << false << true << qint64(0);
    // The test passes a limit of 1024, so limit with 1024 bytes is taken and over with 1025 is
    // refused.
    QTest::newRow("a file exactly at the limit is taken")
        << QStringLiteral("limit") << false << true << qint64(1024);
    QTest::newRow("a file one byte over the limit is refused")
        << QStringLiteral("over") << false << false << qint64(0);
    QTest::newRow("the endless device is refused")
        << QStringLiteral("/dev/zero") << true << false << qint64(0);
    QTest::newRow("a named pipe is refused")
        << QStringLiteral("section/pipe.html") << true << false << qint64(0);
    QTest::newRow("a folder is refused") << QStringLiteral("section") << false << false << qint64(0);
    QTest::newRow("a missing file is refused") << QStringLiteral("missing") << false << false << qint64(0);
    QTest::newRow("an empty path is refused") << QString() << false << false << qint64(0);
}

void TestBoundedFile::readBoundedFileTakesOnlySmallRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, unixFile);
    QFETCH(bool, taken);
    QFETCH(qint64, size);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    // Written again for each row, so no row depends on an earlier one having run.
    QVERIFY(writeFile(path(QStringLiteral("small")), "12345"));
    QVERIFY(writeFile(path(QStringLiteral("empty")), QByteArray()));
    QVERIFY(writeSparseFile(path(QStringLiteral("limit")), QByteArray(), 1024));
    QVERIFY(writeSparseFile(path(QStringLiteral("over")), QByteArray(), 1025));

    // An absolute name such as /dev/zero comes out of absoluteFilePath unchanged, others land
    // under the root. The empty name bypasses it, since joining would turn it into the path of the
    // root folder and test a different case.
    QByteArray const bytes
        = readBoundedFile(name.isEmpty() ? name : QDir(m_root.path()).absoluteFilePath(name), 1024);
    // isNull and not isEmpty: the empty file must give an array that is empty but not null.
    QCOMPARE(!bytes.isNull(), taken);
    QCOMPARE(qint64(bytes.size()), size);
}

void TestBoundedFile::nothingIsReadFromOutsideTheFolder_data()
{
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QString>("pictureName");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<bool>("taken");

    // The accepted rows keep the refusals meaningful: a reader that refused everything would fail
    // here.
    QTest::newRow("a file in the folder is read")
        << QStringLiteral("inside.html") << QStringLiteral("inside.png") << false << true;
    QTest::newRow("a file in a subfolder is read")
        << QStringLiteral("sub/deeper.html") << QStringLiteral("sub/deeper.png") << false << true;
    QTest::newRow("a link to a file in the folder is read")
        << QStringLiteral("inner-link.html") << QStringLiteral("inner-link.png") << true << true;
    QTest::newRow("a file exactly at the cap is read")
        << QStringLiteral("full.html") << QStringLiteral("full.png") << false << true;

    // From root/section this name leads to root/outside/secret.html, which does exist, so the
    // refusal is not that of a missing file.
    QTest::newRow("a name climbing out with two dots is refused")
        << QStringLiteral("../outside/secret.html") << QStringLiteral("../outside/secret.png") << false
        << false;
    // On Windows the backslashes separate folders and the name climbs out; on Unix they are
    // ordinary characters and no file has such a name. Both must end in a refusal.
    QTest::newRow("a name climbing out with backslashes is refused")
        << QStringLiteral("..\\outside\\secret.html") << QStringLiteral("..\\outside\\secret.png") << false
        << false;
    // The "@" is replaced by the path of the temporary root when the test runs.
    QTest::newRow("an absolute path outside is refused")
        << QStringLiteral("@/outside/secret.html") << QStringLiteral("@/outside/secret.png") << false
        << false;
    // This file would be accepted as inside.html, so the row shows that the absolute form is
    // itself enough for a refusal.
    QTest::newRow("an absolute path, even into the folder, is refused")
        << QStringLiteral("@/section/inside.html") << QStringLiteral("@/section/inside.png") << false
        << false;
    QTest::newRow("a file link leading out is refused")
        << QStringLiteral("out.html") << QStringLiteral("out.png") << true << false;
    QTest::newRow("a name through a folder link leading out is refused")
        << QStringLiteral("outdir/secret.html") << QStringLiteral("outdir/secret.png") << true << false;
    QTest::newRow("a named pipe is refused without waiting")
        << QStringLiteral("pipe.html") << QStringLiteral("pipe.png") << true << false;
    QTest::newRow("the endless device behind a link is refused")
        << QStringLiteral("zero.html") << QStringLiteral("zero.png") << true << false;
    QTest::newRow("the endless device by its name is refused")
        << QStringLiteral("/dev/zero") << QStringLiteral("/dev/zero") << true << false;
    QTest::newRow("a folder is refused")
        << QStringLiteral("folder.html") << QStringLiteral("folder.png") << false << false;
    QTest::newRow("a file one byte over the cap is refused")
        << QStringLiteral("big.html") << QStringLiteral("big.png") << false << false;
    // Joined to the folder, an empty name would mean the folder itself.
    QTest::newRow("an empty name is refused") << QString() << QString() << false << false;
}

// Puts each row through three readers: the raw bytes, the text of the page and the decoded
// picture. They must give the same verdict, so a check missing from one of them shows up.
void TestBoundedFile::nothingIsReadFromOutsideTheFolder()
{
    QFETCH(QString, documentName);
    QFETCH(QString, pictureName);
    QFETCH(bool, unixFile);
    QFETCH(bool, taken);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    documentName.replace(QLatin1Char('@'), m_root.path());
    pictureName.replace(QLatin1Char('@'), m_root.path());

    QCOMPARE(readFileInside(section(), documentName, MaxDocumentFileSize).isNull(), !taken);
    QString const text = readHTML(section(), documentName);
    // Checking the text catches a wrong file being read, and the null check below demands that a
    // refusal differs from a page that is merely empty.
    QCOMPARE(text.contains(insideText), taken);
    QCOMPARE(text.isNull(), !taken);

    QImage const picture = readPicture(section(), pictureName);
    QCOMPARE(picture.isNull(), !taken);
    // A refused picture is null and has no dimensions worth comparing.
    if (taken)
        QCOMPARE(picture.size(), insideSize);
}

void TestBoundedFile::aLinkInsideGivesTheFileItLeadsTo()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    // The expected path is canonical as well, because the temporary folder may itself be reached
    // through a link on some systems.
    QString const target = QFileInfo(path(QStringLiteral("section/inside.html"))).canonicalFilePath();
    QCOMPARE(regularFileInside(section(), QStringLiteral("inner-link.html")), target);
}

// The refusal column separates things that are no regular file from regular ones that are too
// long, so a reader cannot pass by giving one reason for everything.
void TestBoundedFile::whatIsNoSmallRegularFileIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<HostileFile>("kind");
    QTest::addColumn<FileRefusal>("refusal");
    QTest::newRow("a named pipe is refused without waiting for a writer")
        << HostileFile::Pipe << FileRefusal::NotAFile;
    QTest::newRow("a link to a pipe is refused without waiting for a writer")
        << HostileFile::LinkToPipe << FileRefusal::NotAFile;
    QTest::newRow("a link to the endless device is refused")
        << HostileFile::LinkToZero << FileRefusal::NotAFile;
    QTest::newRow("a folder is refused") << HostileFile::Folder << FileRefusal::NotAFile;
    QTest::newRow("a file one byte over the cap is refused")
        << HostileFile::Oversize << FileRefusal::TooLarge;
}

// Each way in: by path, by the name inside a folder, and by the name in an open folder.
void TestBoundedFile::whatIsNoSmallRegularFileIsRefusedWithoutWaiting()
{
    QFETCH(HostileFile, kind);
    QFETCH(FileRefusal, refusal);
    if (needsUnixFiles(kind))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    // A fresh folder for each row lets the same name be a pipe, a link, a folder or a long file in
    // turn.
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("hostile.json"));
    QVERIFY(makeHostileFile(kind, path, 1024, "{}"));

    QFile file;
    // On a refusal the QFile passed in must be left closed, so the caller has nothing to clean up.
    QCOMPARE(openBoundedFile(path, 1024, file).refusal, refusal);
    QVERIFY(!file.isOpen());
    // Starts as None, which no row expects, so a reader that forgot to set it would fail the
    // comparison.
    FileRefusal given = FileRefusal::None;
    QVERIFY(readBoundedFile(path, 1024, given).isNull());
    QCOMPARE(given, refusal);
    QVERIFY(readFileInside(QDir(dir.path()), QStringLiteral("hostile.json"), 1024).isNull());
#ifdef Q_OS_UNIX
    // The DIR owns the descriptor that dirfd returns; closedir closes both, so the descriptor must
    // not be used or closed afterwards.
    DIR* const folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(folder != nullptr);
    FileRefusal atFolder = FileRefusal::None;
    QByteArray const bytes
        = readBoundedFileAt(::dirfd(folder), QStringLiteral("hostile.json"), 1024, atFolder);
    ::closedir(folder);
    // A failed check returns from the method at once, so the results are looked at only after the
    // folder has been closed.
    QVERIFY(bytes.isNull());
    QCOMPARE(atFolder, refusal);
#endif
}

void TestBoundedFile::aLinkIsOpenedWhereItLeads_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<FileRefusal>("refusal");
    QTest::newRow("a link to a regular file gives that file")
        << QStringLiteral("target.json") << FileRefusal::None;
    QTest::newRow("a link to a link to a regular file gives that file")
        << QStringLiteral("second-link.json") << FileRefusal::None;
    // Nothing creates missing.json; making a link does not require its target to exist.
    QTest::newRow("a link that leads nowhere is a missing file")
        << QStringLiteral("missing.json") << FileRefusal::Missing;
}

// Opens the link and reads the open file to its end, then reads the same link again in a single
// call; both ways must agree on content and time.
void TestBoundedFile::aLinkIsOpenedWhereItLeads()
{
    QFETCH(QString, target);
    QFETCH(FileRefusal, refusal);
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("target.json")), "{\"a\": 1}"));
    // In the second row this makes a chain: link.json leads to second-link.json, which leads to
    // target.json.
    QVERIFY(QFile::link(
        dir.filePath(QStringLiteral("target.json")), dir.filePath(QStringLiteral("second-link.json"))));
    QString const link = dir.filePath(QStringLiteral("link.json"));
    QVERIFY(QFile::link(dir.filePath(target), link));

    QFile file;
    OpenedFile const opened = openBoundedFile(link, 1024, file);
    QCOMPARE(opened.refusal, refusal);
    QCOMPARE(file.isOpen(), refusal == FileRefusal::None);
    // The missing target ends here, as there is no open file to read from.
    if (refusal != FileRefusal::None)
        return;
    // The text {"a": 1} is 8 bytes long. The size of the link itself would be the length of the
    // path it holds.
    QCOMPARE(opened.size, qint64(8));
    QCOMPARE(opened.lastModified,
        QFileInfo(dir.filePath(QStringLiteral("target.json"))).lastModified().toMSecsSinceEpoch());
    // Starts with a refusal, so the None checked below must have been written by the call. The
    // same is done before the second read.
    FileRefusal given = FileRefusal::Missing;
    QCOMPARE(readToEnd(file, 1024, given, opened.size), QByteArray("{\"a\": 1}"));
    QCOMPARE(given, FileRefusal::None);
    // A value that cannot pass for the file's real time if the call leaves it untouched.
    qint64 modified = -1;
    given = FileRefusal::Missing;
    QCOMPARE(readBoundedFile(link, 1024, given, &modified), QByteArray("{\"a\": 1}"));
    QCOMPARE(given, FileRefusal::None);
    QCOMPARE(modified, opened.lastModified);
}

void TestBoundedFile::aFileInAnOpenFolderIsReadByItsName()
{
#ifndef Q_OS_UNIX
    QSKIP("an open folder's descriptor is a Unix one");
#else
    QTemporaryDir dir;
    // A name outside ASCII must be encoded for the file system before it is looked up in the open
    // folder.
    QString const path = dir.filePath(QStringLiteral("Раздел.kvsol"));
    QVERIFY(writeFile(path, "{}"));
    DIR* const folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(folder != nullptr);
    FileRefusal refusal = FileRefusal::Missing;
    qint64 modified = -1;
    QByteArray const bytes
        = readBoundedFileAt(::dirfd(folder), QStringLiteral("Раздел.kvsol"), 1024, refusal, &modified);
    ::closedir(folder);
    QCOMPARE(bytes, QByteArray("{}"));
    QCOMPARE(refusal, FileRefusal::None);
    // Both times are in milliseconds since the epoch; a value in seconds would not match.
    QCOMPARE(modified, QFileInfo(path).lastModified().toMSecsSinceEpoch());
#endif
}

// The file starts with 5 bytes and the cap is 1024: adding 1019 gives exactly 1024 and is read,
// adding 1020 gives 1025 and is refused.
void TestBoundedFile::aFileThatGrowsAfterTheOpenIsReadUpToTheCap_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<FileRefusal>("refusal");
    QTest::newRow("a file that grows within the cap is read to its new end") << 5 << FileRefusal::None;
    QTest::newRow("a file that grows to the cap is read to its new end") << 1019 << FileRefusal::None;
    QTest::newRow("a file that grows past the cap is refused") << 1020 << FileRefusal::TooLarge;
}

void TestBoundedFile::aFileThatGrowsAfterTheOpenIsReadUpToTheCap()
{
    QFETCH(int, added);
    QFETCH(FileRefusal, refusal);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("growing.html"));
    QVERIFY(writeFile(path, "12345"));
    QFile file;
    // The size noted here stays 5 while the file grows below, so it must not be taken for the
    // length of what readToEnd returns.
    OpenedFile const opened = openBoundedFile(path, 1024, file);
    QVERIFY(opened.isOpen());
    QCOMPARE(opened.size, qint64(5));
    // A second QFile appends to the same file while the first stays open, just as another program
    // would.
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
    QCOMPARE(writer.write(QByteArray(added, 'x')), qint64(added));
    // Closing flushes the buffered bytes, so the growth is in the file before the read starts.
    writer.close();

    FileRefusal given = FileRefusal::Missing;
    QByteArray const bytes = readToEnd(file, 1024, given, opened.size);
    QCOMPARE(given, refusal);
    // Past the cap the result is null, not the first 1024 bytes: a cut document must not look like
    // a whole one.
    QCOMPARE(bytes.isNull(), refusal != FileRefusal::None);
    if (refusal == FileRefusal::None)
        QCOMPARE(bytes, QByteArray("12345") + QByteArray(added, 'x'));
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here
// as well.
QTEST_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
