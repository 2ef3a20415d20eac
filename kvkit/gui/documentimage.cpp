/*
 * Fills a text edit or a document with a case's HTML and, when one is named, its picture above or
 * below the text. The text goes in first, then insertPicture adds a block for the picture at the
 * start or the end. The picture itself is kept in the document as a resource, and the image in the
 * text refers to it by file name.
 */
#include "documentimage.h"

#include "resourcefile.h"

#include <QImage>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

namespace {

int const pictureMargin = 15;

bool hasStatedSize(CaseImage const& image)
{
    // Both must be positive: 400 by 0 counts as no stated size, and the picture's own is used.
    return image.width > 0 && image.height > 0;
}

QTextBlockFormat pictureBlockFormat(CaseImage const& image)
{
    QTextBlockFormat format;
    switch (image.horAlign) {
    case Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case Right:
        format.setAlignment(Qt::AlignRight);
        break;
    }
    switch (image.vertAlign) {
    case Top:
        format.setBottomMargin(pictureMargin);
        break;
    case Bottom:
        format.setTopMargin(pictureMargin);
        break;
    }
    return format;
}

// The picture as shown: stretched to the stated size. One that cannot be read becomes a
// transparent stand-in rather than a null image, for which the text layout would try the file
// name again by itself, relative to the working folder and without any check.
QImage casePicture(QDir const& dir, CaseImage const& image)
{
    QImage picture
        = readPicture(dir, image.fileName, hasStatedSize(image) ? QSize(image.width, image.height) : QSize());
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return picture;
    }
    QSize const stated(image.width, image.height);
    // Counted in 64 bits, as 50000 by 50000 makes 2,500,000,000, more than a 32-bit int holds.
    // Above the limit the picture keeps its own pixels, while shownSize still gives the layout the
    // stated size.
    bool const scalable = qint64(stated.width()) * stated.height() <= MaxPicturePixels;
    if (hasStatedSize(image) && scalable && picture.size() != stated)
        picture = picture.scaled(stated, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QSize shownSize(CaseImage const& image, QImage const& picture)
{
    if (hasStatedSize(image))
        return QSize(image.width, image.height);
    return picture.size();
}

void insertPicture(QDir const& dir, CaseImage const& image, QTextDocument* document)
{
    QTextCursor cursor(document);
    cursor.movePosition(image.vertAlign == Top ? QTextCursor::Start : QTextCursor::End);
    cursor.insertBlock(pictureBlockFormat(image));

    QImage const picture = casePicture(dir, image);
    // Stored before the image is inserted and under the same name, so that the layout finds the
    // picture in the document.
    document->addResource(QTextDocument::ImageResource, QUrl(image.fileName, QUrl::TolerantMode), picture);

    QTextImageFormat format;
    format.setName(image.fileName);
    QSize const size = shownSize(image, picture);
    format.setWidth(size.width());
    format.setHeight(size.height());
    cursor.insertImage(format);
}

} // namespace

void addImage(QDir dir, CaseImage const& image, QTextEdit* edit)
{
    if (image.fileName.isEmpty() || edit == nullptr)
        return;
    insertPicture(dir, image, edit->document());
}

void setImageAndHTML(QDir dir, CaseImage const& image, QString const& html, QTextEdit* edit)
{
    if (edit == nullptr)
        return;
    if (image.fileName.isEmpty()) {
        edit->setHtml(html);
        return;
    }
    if (image.vertAlign == Bottom) {
        edit->setHtml(html);
    } else {
        QTextCursor cursor = edit->textCursor();
        cursor.insertBlock();
        // The editor's document answers for what the HTML names (style sheets): a fragment on
        // its own would read those names from anywhere on disk.
        cursor.insertFragment(QTextDocumentFragment::fromHtml(html, edit->document()));
    }
    addImage(dir, image, edit);
    edit->moveCursor(QTextCursor::Start);
}

void setImageAndHTML(QDir dir, CaseImage const& image, QString const& html, QTextDocument* document)
{
    if (document == nullptr)
        return;
    if (image.fileName.isEmpty() || image.vertAlign == Bottom) {
        document->setHtml(html);
    } else {
        QTextCursor cursor(document);
        // Leaves an empty block ahead of the text. insertPicture then splits at the very start,
        // and the blocks run empty, picture, text; without this one the picture would share a line
        // with the first words. Unlike setHtml, this branch adds to what the document already
        // holds, so CaseBrowser clears a reused document first.
        cursor.insertBlock();
        cursor.insertFragment(QTextDocumentFragment::fromHtml(html, document));
    }
    if (!image.fileName.isEmpty())
        insertPicture(dir, image, document);
}
