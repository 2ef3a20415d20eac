/*
 * Checks that a case's picture ends up in a QTextEdit at the right place and size, with pixels the
 * text layout can find. A test hands a CaseImage to setImageAndHTML or addImage and then inspects
 * the editor's QTextDocument. There a shown picture has two halves: shownPictures reads the image
 * format out of the text, and resourceFor reads the pixels registered under the same name. Both
 * halves have to agree, so several tests check both. The pictures come from a temporary folder
 * that init and cleanup renew around every test function and data row.
 */
#include "documentimage.h"
#include "testfiles.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <memory>

namespace {

// Two paragraphs let a test tell a picture before the first one from a picture after the last one.
QString const html = QStringLiteral("<html><body><p>Текст вопроса</p><p>Второй абзац</p></body></html>");

// The alignments come in as int so that a data row can also pass values such as 7 and 5; the casts
// hand them on unchecked.
CaseImage picture(QString const& fileName, int horAlign, int vertAlign, int width, int height)
{
    CaseImage image;
    image.fileName = fileName;
    image.horAlign = static_cast<HorAlign>(horAlign);
    image.vertAlign = static_cast<VertAlign>(vertAlign);
    image.width = width;
    image.height = height;
    return image;
}

// A picture whose left half is red and right half blue, so stretching is visible in pixels.
QImage twoColours(int width, int height)
{
    // RGB32 has no transparency, so a pixel with alpha 0 can never come from this picture.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // For a width of 400, columns 0 to 199 stay red and 200 to 399 turn blue.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// One picture as it stands in the document. The formats are copies, so they stay usable after the
// document changes; a blockNumber of -1 means that no block was set.
struct ShownPicture {
    int blockNumber = -1;
    QTextBlockFormat blockFormat;
    QTextImageFormat imageFormat;
};

// Goes through the blocks in document order and through the fragments of each. Qt keeps an inline
// image as one placeholder character whose character format is an image format, so the format is
// what gives it away, not the text.
QList<ShownPicture> shownPictures(QTextDocument* document)
{
    QList<ShownPicture> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat const format = it.fragment().charFormat();
            if (format.isImageFormat())
                found.append({ block.blockNumber(), block.blockFormat(), format.toImageFormat() });
        }
    }
    return found;
}

// Gives the first block that contains the text, or -1. Callers must rule out -1 before they
// compare positions, since it would count as lying before every block.
int blockWithText(QTextDocument* document, QString const& text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(text))
            return block.blockNumber();
    }
    return -1;
}

// The picture the text layout finds for an image format's name, looked up as Qt's image
// handler does.
QImage resourceFor(QTextDocument* document, QString const& name)
{
    // The document finds resources by URL, so the name has to be turned into the same URL under
    // which the picture was registered. If nothing usable comes back, value() gives a null QImage.
    return document->resource(QTextDocument::ImageResource, QUrl::fromEncoded(name.toUtf8())).value<QImage>();
}

} // namespace

class TestDocumentImage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutPictureTheDocumentIsTheHtml();
    void addImageWithoutFileNameChangesNothing();
    void placesPictureBlockByAlignment_data();
    void placesPictureBlockByAlignment();
    void showsPictureAtStatedOrOwnSize_data();
    void showsPictureAtStatedOrOwnSize();
    void unscaledPictureKeepsItsPixels();
    void unreadablePictureLeavesEmptyAreaOfStatedSize_data();
    void unreadablePictureLeavesEmptyAreaOfStatedSize();
    void sameFileNameTwiceKeepsTheLaterPicture();
    void pictureWithSpacesAndCyrillicNameIsFound();

private:
    // Held by pointer because QTemporaryDir deletes its folder on destruction, which lets cleanup
    // drop one folder and init make the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// If saving fails here, Qt Test does not run the test function that would follow.
void TestDocumentImage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(twoColours(400, 300).save(m_dir->filePath(QStringLiteral("pic.png"))));
}

void TestDocumentImage::cleanup()
{
    // Removes whatever the test put in the folder. Without this, the mkdir of folder.png would
    // fail from the second data row on, because the folder would already exist.
    m_dir.reset();
}

void TestDocumentImage::withoutPictureTheDocumentIsTheHtml()
{
    QTextEdit expected;
    expected.setHtml(html);
    QTextEdit edit;
    // The result is compared with a second editor rather than with the literal, because toHtml
    // writes Qt's own full markup. Alignment and size are filled in, so only the empty file name
    // can keep the picture out.
    setImageAndHTML(QDir(m_dir->path()), picture(QString(), Center, Bottom, 200, 200), html, &edit);
    QCOMPARE(edit.toHtml(), expected.toHtml());
}

void TestDocumentImage::addImageWithoutFileNameChangesNothing()
{
    QTextEdit edit;
    edit.setHtml(html);
    QString const before = edit.toHtml();
    addImage(QDir(m_dir->path()), picture(QString(), Right, Top, 200, 200), &edit);
    QCOMPARE(edit.toHtml(), before);
    QVERIFY(shownPictures(edit.document()).isEmpty());
}

void TestDocumentImage::placesPictureBlockByAlignment_data()
{
    QTest::addColumn<int>("horAlign");
    QTest::addColumn<int>("vertAlign");
    // Says whether the block should carry an alignment property at all. Where it is false, the
    // alignment column is not compared and its 0 is mere filler.
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("topMargin");
    QTest::addColumn<qreal>("bottomMargin");
    QTest::addColumn<bool>("pictureFirst");

    QTest::newRow("bottom picture aligned right follows the text with space above")
        << int(Right) << int(Bottom) << true << int(Qt::AlignRight) << 15.0 << 0.0 << false;
    QTest::newRow("top picture centred precedes the text with space below")
        << int(Center) << int(Top) << true << int(Qt::AlignHCenter) << 0.0 << 15.0 << true;
    QTest::newRow("top picture aligned left precedes the text")
        << int(Left) << int(Top) << true << int(Qt::AlignLeft) << 0.0 << 15.0 << true;
    QTest::newRow("alignments outside the tables set neither alignment nor margin, picture last")
        << 7 << 5 << false << 0 << 0.0 << 0.0 << false;
}

void TestDocumentImage::placesPictureBlockByAlignment()
{
    QFETCH(int, horAlign);
    QFETCH(int, vertAlign);
    QFETCH(bool, aligned);
    QFETCH(int, alignment);
    QFETCH(qreal, topMargin);
    QFETCH(qreal, bottomMargin);
    QFETCH(bool, pictureFirst);

    QTextEdit edit;
    setImageAndHTML(
        QDir(m_dir->path()), picture(QStringLiteral("pic.png"), horAlign, vertAlign, 200, 150), html, &edit);

    QList<ShownPicture> const pictures = shownPictures(edit.document());
    QCOMPARE(pictures.size(), 1);
    ShownPicture const shown = pictures.first();
    QCOMPARE(shown.imageFormat.name(), QStringLiteral("pic.png"));
    // The property is asked for directly because alignment() reports left for a block that has
    // none set, which would hide the difference.
    QCOMPARE(shown.blockFormat.hasProperty(QTextFormat::BlockAlignment), aligned);
    if (aligned)
        QCOMPARE(int(shown.blockFormat.alignment()), alignment);
    QCOMPARE(shown.blockFormat.topMargin(), topMargin);
    QCOMPARE(shown.blockFormat.bottomMargin(), bottomMargin);
    // The picture has a block of its own: no text shares it.
    QCOMPARE(edit.document()->findBlockByNumber(shown.blockNumber).text(),
        QString(QChar(QChar::ObjectReplacementCharacter)));

    int const firstText = blockWithText(edit.document(), QStringLiteral("Текст вопроса"));
    int const lastText = blockWithText(edit.document(), QStringLiteral("Второй абзац"));
    // With firstText at 0 or more, lastText > firstText also rules out -1 for lastText.
    QVERIFY(firstText >= 0 && lastText > firstText);
    if (pictureFirst)
        QVERIFY(shown.blockNumber < firstText);
    else
        QVERIFY(shown.blockNumber > lastText);
    // The cursor is expected at the start even when the picture was added behind the text.
    QCOMPARE(edit.textCursor().position(), 0);
}

void TestDocumentImage::showsPictureAtStatedOrOwnSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("stated 200 by 200 stretches the 400 by 300 picture") << 200 << 200 << QSize(200, 200);
    QTest::newRow("stated size equal to the picture's keeps it") << 400 << 300 << QSize(400, 300);
    QTest::newRow("no stated size shows the picture's own size") << 0 << 0 << QSize(400, 300);
    // The 120 is not used for scaling in proportion, which would give 120 by 90; the picture keeps
    // its 400 by 300.
    QTest::newRow("a zero height alone also means no stated size") << 120 << 0 << QSize(400, 300);
    QTest::newRow("negative sizes mean no stated size") << -5 << -5 << QSize(400, 300);
}

void TestDocumentImage::showsPictureAtStatedOrOwnSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, shown);

    QTextEdit edit;
    setImageAndHTML(
        QDir(m_dir->path()), picture(QStringLiteral("pic.png"), Center, Top, width, height), html, &edit);

    QList<ShownPicture> const pictures = shownPictures(edit.document());
    QCOMPARE(pictures.size(), 1);
    // Image formats store their size as qreal, hence the rounding before the comparison with a
    // QSize.
    QCOMPARE(
        QSize(qRound(pictures.first().imageFormat.width()), qRound(pictures.first().imageFormat.height())),
        shown);
    QImage const resource = resourceFor(edit.document(), QStringLiteral("pic.png"));
    QCOMPARE(resource.size(), shown);
    // Stretched, not cropped: both colours are still there at the sides.
    QCOMPARE(QColor(resource.pixel(2, shown.height() / 2)), QColor(Qt::red));
    // At a width of 200 the two samples are x = 2 and x = 197. Had the picture been cropped to its
    // left 200 columns, both would be red.
    QCOMPARE(QColor(resource.pixel(shown.width() - 3, shown.height() / 2)), QColor(Qt::blue));
}

void TestDocumentImage::unscaledPictureKeepsItsPixels()
{
    QTextEdit edit;
    addImage(QDir(m_dir->path()), picture(QStringLiteral("pic.png"), Left, Bottom, 400, 300), &edit);
    QImage const original(m_dir->filePath(QStringLiteral("pic.png")));
    // QImage comparison fails for differing pixel formats, so the resource is first converted to
    // the format in which the file loads.
    QCOMPARE(
        resourceFor(edit.document(), QStringLiteral("pic.png")).convertToFormat(original.format()), original);
}

void TestDocumentImage::unreadablePictureLeavesEmptyAreaOfStatedSize_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("a missing picture file") << QStringLiteral("missing.png");
    QTest::newRow("a file that is no picture") << QStringLiteral("text.png");
    QTest::newRow("a folder") << QStringLiteral("folder.png");
#ifndef Q_OS_WIN
    // Windows has neither in a folder.
    QTest::newRow("a device that never ends") << QStringLiteral("/dev/zero");
    QTest::newRow("a named pipe without writer") << QStringLiteral("pipe.png");
#endif
}

// The text file, the folder and, outside Windows, the pipe are made for every row; the row only
// picks the name to ask for. Nothing creates missing.png, which is the point of its row.
void TestDocumentImage::unreadablePictureLeavesEmptyAreaOfStatedSize()
{
    QFETCH(QString, fileName);
    QFile text(m_dir->filePath(QStringLiteral("text.png")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture here") > 0);
    // Closing flushes the buffer, so that the text is on disk before the file is tried as a
    // picture.
    text.close();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.png")));
#ifndef Q_OS_WIN
    QVERIFY(makePipe(m_dir->filePath(QStringLiteral("pipe.png"))));
#endif

    QTextEdit edit;
    setImageAndHTML(QDir(m_dir->path()), picture(fileName, Center, Top, 120, 80), html, &edit);
    QList<ShownPicture> const pictures = shownPictures(edit.document());
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first().imageFormat.width(), 120.0);
    QCOMPARE(pictures.first().imageFormat.height(), 80.0);
    QImage const resource = resourceFor(edit.document(), fileName);
    QVERIFY(!resource.isNull());
    // Alpha 0 at the corner tells an empty area from one filled with an opaque colour.
    QCOMPARE(qAlpha(resource.pixel(0, 0)), 0);

    // Laying out and painting reads nothing more: a pipe would block here.
    edit.resize(400, 400);
    // grab() renders the widget at once, without a visible window or a running event loop, so
    // layout and painting really happen inside the test.
    QVERIFY(!edit.grab().isNull());
    QVERIFY(edit.toPlainText().contains(QStringLiteral("Текст вопроса")));
}

// Both insertions register pixels under one name, and a document holds one resource per name. The
// two image formats stay in the text, but the 80 by 40 pixels replace the 50 by 50 ones for both.
void TestDocumentImage::sameFileNameTwiceKeepsTheLaterPicture()
{
    QTextEdit edit;
    edit.setHtml(html);
    addImage(QDir(m_dir->path()), picture(QStringLiteral("pic.png"), Left, Top, 50, 50), &edit);
    addImage(QDir(m_dir->path()), picture(QStringLiteral("pic.png"), Left, Bottom, 80, 40), &edit);
    QCOMPARE(shownPictures(edit.document()).size(), 2);
    QCOMPARE(resourceFor(edit.document(), QStringLiteral("pic.png")).size(), QSize(80, 40));
}

void TestDocumentImage::pictureWithSpacesAndCyrillicNameIsFound()
{
    // The space and the Cyrillic letters are characters that a URL may encode, so the lookup works
    // only if registering and finding treat the name alike.
    QString const name = QStringLiteral("рисунок 1.png");
    QVERIFY(QFile::copy(m_dir->filePath(QStringLiteral("pic.png")), m_dir->filePath(name)));
    QTextEdit edit;
    setImageAndHTML(QDir(m_dir->path()), picture(name, Right, Bottom, 100, 60), html, &edit);
    QCOMPARE(resourceFor(edit.document(), name).size(), QSize(100, 60));
}

// QTextEdit is a widget and needs the QApplication that this macro creates.
QTEST_MAIN(TestDocumentImage)
#include "tst_documentimage.moc"
