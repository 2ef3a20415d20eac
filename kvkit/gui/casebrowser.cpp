#include "casebrowser.h"

#include "documentimage.h"
#include "folderdocument.h"
#include "htmlfile.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QTextCursor>
#include <QUrl>

CaseBrowser::CaseBrowser(QWidget* parent)
    : QTextBrowser(parent)
    , folderDocument(new FolderDocument(this))
{
    folderDocument->setUndoRedoEnabled(false);
    setDocument(folderDocument);
    // Left to itself the browser would load the link's target in place of the document.
    setOpenLinks(false);
    connect(this, SIGNAL(anchorClicked(QUrl)), this, SLOT(followLink(QUrl)));
}

void CaseBrowser::setFolder(QDir const& folder)
{
    folderDocument->setFolder(folder);
}

bool CaseBrowser::showCaseDocument(QDir const& folder, QString const& fileName, CaseImage const& image)
{
    QString const html = readHTML(folder, fileName);
    if (html.isEmpty())
        return false;
    setFolder(folder);
    // One edit block that starts from nothing: the view lays the document out once, and lazily as
    // for a new text, instead of after every step that builds it.
    QTextCursor cursor(folderDocument);
    cursor.beginEditBlock();
    folderDocument->clear();
    // A hidden view lays the text out again at its real width when first shown: until then a
    // page of no size keeps the layout from running at all.
    if (!isVisible())
        folderDocument->setPageSize(QSizeF(0, 0));
    setImageAndHTML(folder, image, html, folderDocument);
    cursor.endEditBlock();
    // As shown it is the file's text, not an edit of it.
    folderDocument->setModified(false);
    moveCursor(QTextCursor::Start);
    return true;
}

FolderDocument* CaseBrowser::readCaseDocument(
    QDir const& folder, QString const& fileName, CaseImage const& image, QObject* parent)
{
    QString const html = readHTML(folder, fileName);
    if (html.isEmpty())
        return nullptr;
    auto* document = new FolderDocument(parent);
    document->setUndoRedoEnabled(false);
    document->setFolder(folder);
    // Laid out by the view that shows it, at its width.
    document->setPageSize(QSizeF(0, 0));
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    setImageAndHTML(folder, image, html, document);
    cursor.endEditBlock();
    document->setModified(false);
    return document;
}

void CaseBrowser::showCaseDocument(FolderDocument* document)
{
    FolderDocument* const previous = folderDocument;
    document->setParent(this);
    document->setDefaultFont(font());
    folderDocument = document;
    setDocument(document);
    delete previous;
    // As in showCaseDocument: a hidden view lays the text out when first shown, at its real width.
    if (!isVisible())
        folderDocument->setPageSize(QSizeF(0, 0));
    moveCursor(QTextCursor::Start);
}

// A page that joins its stack is told of a font change even when its font stays as it was; the
// document would be laid out again for nothing.
void CaseBrowser::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && document()->defaultFont() == font()) {
        QAbstractScrollArea::changeEvent(event);
        return;
    }
    QTextBrowser::changeEvent(event);
}

void CaseBrowser::followLink(QUrl const& link)
{
    QString const scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(link);
    else if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
        scrollToAnchor(link.fragment());
}
