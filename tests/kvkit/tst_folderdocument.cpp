/*
 * Checks how pictures and style sheets reach a rich-text document: files within the document's
 * folder are used, while paths and links leading out, pipes, devices and oversized files are
 * refused. Around a test function or data row, init() builds a fresh temporary tree and cleanup()
 * deletes it, so m_root is the one piece of shared state. Two tests call readPicture() directly;
 * the others feed HTML to a FolderDocument and look at the picture or text colour that results. A
 * refusal shows as a null image from readPicture() and as missingPicture() from the document.
 */
#include "boundedfile.h"
#include "folderdocument.h"
#include "resourcefile.h"
#include "testfiles.h"

#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QtEndian>
#include <memory>

namespace {

// The type is named at the call because it fixes the field's width: append<quint16> adds two
// bytes, while a plain literal would be deduced as int and add four, shifting the rest of the
// header.
template <typename T> void append(QByteArray& bytes, T value)
{
    T const little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<char const*>(&little), sizeof little);
}

// The headers of a 24-bit BMP of 20000 by 20000 pixels without its pixel data: a few dozen bytes
// that would unpack into more than a gigabyte.
QByteArray hugeBitmapHeader()
{
    QByteArray bytes("BM");
    // The file size claimed is 54 header bytes plus 1,200,000,000 for the pixels, which still fits
    // in 32 unsigned bits. The u suffixes keep the arithmetic unsigned.
    append<quint32>(bytes, 54 + 20000u * 20000u * 3u);
    append<quint32>(bytes, 0);
    append<quint32>(bytes, 54);
    append<quint32>(bytes, 40);
    append<qint32>(bytes, 20000);
    append<qint32>(bytes, 20000);
    append<quint16>(bytes, 1);
    append<quint16>(bytes, 24);
    for (int i = 0; i < 6; ++i)
        append<quint32>(bytes, 0);
    return bytes;
}

QColor firstCharacterColour(QTextDocument const& document)
{
    // A cursor reports the format of the character before it, so it has to step over the first
    // character to describe that one. Text without a colour of its own yields the default brush's
    // black, which the callers can tell from red.
    QTextCursor cursor(document.begin());
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().foreground().color();
}

// Lays the document out and paints it, as a view would.
void render(QTextDocument& document)
{
    // The pixels are not looked at, so the canvas needs no fill. What matters is that drawing
    // forces a layout, during which the document asks for its pictures. The painter is declared
    // after the canvas and so is destroyed before it.
    QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    document.drawContents(&painter);
}

} // namespace

// For a slot with a _data partner, QtTest calls the partner once and then init(), the slot and
// cleanup() for each row. Rows therefore cannot see one another's files.
class TestFolderDocument : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readPictureRefusesWhatItCannotSafelyDecode_data();
    void readPictureRefusesWhatItCannotSafelyDecode();
    void largePhotoIsReadScaledDown_data();
    void largePhotoIsReadScaledDown();
    void picturesComeOnlyFromInsideTheFolder_data();
    void picturesComeOnlyFromInsideTheFolder();
    void styleSheetsComeOnlyFromInsideTheFolder_data();
    void styleSheetsComeOnlyFromInsideTheFolder();
    void withoutFolderNothingIsRead();
    void aPictureIsReadOnce();

private:
    // Names are relative to the root, not to the section folder. Callable just between init() and
    // cleanup(), because m_root is null outside them.
    QString path(QString const& name) const { return m_root->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_root;
};

// root/outside.png, root/outside.css and the document folder root/section with its own files,
// links leading out, a pipe and an oversized file.
void TestFolderDocument::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("section/sub")));
    QImage inside(20, 10, QImage::Format_RGB32);
    inside.fill(Qt::green);
    QVERIFY(inside.save(path(QStringLiteral("section/inside.png"))));
    // The three pictures differ in size, 20x10, 30x15 and 40x40, so the size of a result tells
    // which file it came from.
    QVERIFY(inside.scaled(30, 15).save(path(QStringLiteral("section/sub/inside.png"))));
    QImage outside(40, 40, QImage::Format_RGB32);
    outside.fill(Qt::blue);
    QVERIFY(outside.save(path(QStringLiteral("outside.png"))));

    // Both sheets hold the same rule, so red text means a sheet was read, whichever of the two it
    // was.
    QByteArray const red = "p { color: #ff0000; }";
    QVERIFY(writeFile(path(QStringLiteral("section/style.css")), red));
    QVERIFY(writeFile(path(QStringLiteral("outside.css")), red));
#ifndef Q_OS_WIN
    // The rows that use these skip where the file system has no links or pipes.
    QVERIFY(QFile::link(path(QStringLiteral("outside.png")), path(QStringLiteral("section/link.png"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside.css")), path(QStringLiteral("section/link.css"))));
    QVERIFY(makePipe(path(QStringLiteral("section/pipe.png"))));
#endif
    // One byte more than the cap is the smallest size that must be refused.
    QVERIFY(writeSparseFile(path(QStringLiteral("section/big.png")), QByteArray(), MaxPictureFileSize + 1));
}

void TestFolderDocument::cleanup()
{
    // Destroying the QTemporaryDir also removes the tree on disk, including files a test added.
    m_root.reset();
}

// An invalid QSize, the default one, marks a row whose picture must come back null. Names start at
// the root here, because the test opens the root itself as the folder.
void TestFolderDocument::readPictureRefusesWhatItCannotSafelyDecode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("a good picture") << QStringLiteral("section/inside.png") << QSize(20, 10);
    QTest::newRow("a picture claiming more pixels than allowed") << QStringLiteral("huge.bmp") << QSize();
    QTest::newRow("a text file with a picture suffix") << QStringLiteral("section/style.css") << QSize();
    QTest::newRow("an oversized file") << QStringLiteral("section/big.png") << QSize();
    QTest::newRow("a missing file") << QStringLiteral("missing.png") << QSize();
}

void TestFolderDocument::readPictureRefusesWhatItCannotSafelyDecode()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QVERIFY(writeFile(path(QStringLiteral("huge.bmp")), hugeBitmapHeader()));

    QImage const picture = readPicture(QDir(m_root->path()), name);
    // One comparison covers both outcomes: 20x10 is valid, so the picture must not be null;
    // QSize() is invalid, so it must be.
    QCOMPARE(picture.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(picture.size(), size);
}

void TestFolderDocument::largePhotoIsReadScaledDown_data()
{
    QTest::addColumn<QSize>("shownSize");
    QTest::addColumn<QSize>("readSize");
    // 37.7 megapixels, as a phone takes them.
    QTest::newRow("to the size it is shown at") << QSize(800, 450) << QSize(800, 450);
    // The photo has 8192 x 4608 = 37,748,736 pixels. Scaled to 7723x4344 it has 33,548,712, and
    // the proportions hold, as 7723 x 9 / 16 is about 4344.2.
    QTest::newRow("without a shown size, to the most pixels allowed in its proportions")
        << QSize() << QSize(7723, 4344);
    // The shown size here is the photo's own full size, so honouring it would mean no reduction at
    // all. The result must equal that of the row without a shown size.
    QTest::newRow("a shown size beyond the pixels allowed counts as none")
        << QSize(8192, 4608) << QSize(7723, 4344);
}

void TestFolderDocument::largePhotoIsReadScaledDown()
{
    QFETCH(QSize, shownSize);
    QFETCH(QSize, readSize);
    // One grey byte per pixel keeps the source image near 38 MB, a quarter of what a 32-bit format
    // would take.
    QImage photo(8192, 4608, QImage::Format_Grayscale8);
    photo.fill(128);
    QVERIFY(photo.save(path(QStringLiteral("section/photo.jpg")), "JPG", 50));

    QImage const picture
        = readPicture(QDir(path(QStringLiteral("section"))), QStringLiteral("photo.jpg"), shownSize);

    QCOMPARE(picture.size(), readSize);
    // The width is widened first so that the product is computed in 64 bits.
    QVERIFY(qint64(picture.width()) * picture.height() <= MaxPicturePixels);
}

// The "@" stands for the temporary root, whose path is not known yet: data functions run before
// init(). The outside targets do exist, so a refusal cannot be put down to an absent file. Rows
// flagged unixFile need links, pipes or devices.
void TestFolderDocument::picturesComeOnlyFromInsideTheFolder_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<QSize>("size");

    QTest::newRow("a picture in the folder") << QStringLiteral("inside.png") << false << QSize(20, 10);
    QTest::newRow("a picture in a subfolder") << QStringLiteral("sub/inside.png") << false << QSize(30, 15);
    QTest::newRow("a relative path climbing out") << QStringLiteral("../outside.png") << false << QSize();
    QTest::newRow("an absolute path outside") << QStringLiteral("@/outside.png") << false << QSize();
    // The file is the same inside.png that the first row shows, so it is the form of the address
    // that is refused, not the place.
    QTest::newRow("an absolute path, even into the folder")
        << QStringLiteral("@/section/inside.png") << false << QSize();
    QTest::newRow("a link in the folder leading out") << QStringLiteral("link.png") << true << QSize();
    QTest::newRow("the endless device") << QStringLiteral("/dev/zero") << true << QSize();
    QTest::newRow("the endless device as a file address")
        << QStringLiteral("file:///dev/zero") << true << QSize();
    QTest::newRow("a named pipe in the folder") << QStringLiteral("pipe.png") << true << QSize();
    QTest::newRow("an oversized file in the folder") << QStringLiteral("big.png") << false << QSize();
    QTest::newRow("a web address") << QStringLiteral("http://127.0.0.1:9/inside.png") << false << QSize();
}

void TestFolderDocument::picturesComeOnlyFromInsideTheFolder()
{
    QFETCH(QString, source);
    QFETCH(bool, unixFile);
    QFETCH(QSize, size);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    // init() has run by now, so the placeholder can become a real absolute path.
    source.replace(QStringLiteral("@"), m_root->path());

    FolderDocument document;
    // The folder has to be set before the HTML, since resources may be requested from the moment
    // the markup is parsed.
    document.setFolder(QDir(path(QStringLiteral("section"))));
    document.setHtml(QStringLiteral("<p>Текст <img src=\"%1\"></p>").arg(source));
    render(document);

    // The document is asked under the very address written in the HTML. A refused picture must
    // compare equal to the placeholder, pixel for pixel, so a null image would fail as well.
    QImage const shown = document.resource(QTextDocument::ImageResource, QUrl(source)).value<QImage>();
    if (size.isValid())
        QCOMPARE(shown.size(), size);
    else
        QCOMPARE(shown, FolderDocument::missingPicture());
}

void TestFolderDocument::styleSheetsComeOnlyFromInsideTheFolder_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("unixFile");
    QTest::addColumn<bool>("applied");

    QTest::newRow("a style sheet in the folder applies") << QStringLiteral("style.css") << false << true;
    QTest::newRow("a style sheet climbing out does not")
        << QStringLiteral("../outside.css") << false << false;
    QTest::newRow("a link leading out does not") << QStringLiteral("link.css") << true << false;
    QTest::newRow("the endless device is not read") << QStringLiteral("/dev/zero") << true << false;
    // The pipe keeps its picture suffix, as a style sheet link can name any file.
    QTest::newRow("a named pipe is not read") << QStringLiteral("pipe.png") << true << false;
}

void TestFolderDocument::styleSheetsComeOnlyFromInsideTheFolder()
{
    QFETCH(QString, href);
    QFETCH(bool, unixFile);
    QFETCH(bool, applied);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();

    FolderDocument document;
    document.setFolder(QDir(path(QStringLiteral("section"))));
    document.setHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                       "<body><p>Текст</p></body></html>")
            .arg(href));
    // No rendering is needed, because Qt fetches linked sheets while parsing. For style.css the
    // text turns #ff0000, the comparison with Qt::red is true and matches applied; for a refused
    // sheet both sides are false.
    QCOMPARE(firstCharacterColour(document) == QColor(Qt::red), applied);
}

void TestFolderDocument::withoutFolderNothingIsRead()
{
    // The process works inside the section folder, so "style.css" and "inside.png" would be found
    // by a document that resolved names against the working folder. Without that the test would
    // pass for want of files.
    CurrentFolder const entered(path(QStringLiteral("section")));
    QVERIFY(entered.isEntered());
    FolderDocument document;
    document.setHtml(
        QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">"
                       "</head><body><p>Текст <img src=\"inside.png\"></p></body></html>"));
    render(document);

    QCOMPARE(
        document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside.png"))).value<QImage>(),
        FolderDocument::missingPicture());
    QVERIFY(firstCharacterColour(document) != QColor(Qt::red));
}

void TestFolderDocument::aPictureIsReadOnce()
{
    FolderDocument document;
    document.setFolder(QDir(path(QStringLiteral("section"))));
    document.setHtml(QStringLiteral("<p><img src=\"inside.png\"></p>"));
    render(document);
    // With the file gone, a second read could not produce the picture. The 20x10 result after
    // another rendering must therefore come from what the document kept the first time.
    QVERIFY(QFile::remove(path(QStringLiteral("section/inside.png"))));
    render(document);
    QImage const shown
        = document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside.png"))).value<QImage>();
    QCOMPARE(shown.size(), QSize(20, 10));
}

// Text layout needs fonts and so a GUI application, which this macro creates before running the
// slots.
QTEST_MAIN(TestFolderDocument)
#include "tst_folderdocument.moc"
