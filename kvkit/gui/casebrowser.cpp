#include "casebrowser.h"

#include "documentimage.h"
#include "folderdocument.h"
#include "htmlfile.h"

#include <QDesktopServices>
#include <QDir>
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
    setImageAndHTML(folder, image, html, this);
    return true;
}

void CaseBrowser::followLink(QUrl const& link)
{
    QString const scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(link);
    else if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
        scrollToAnchor(link.fragment());
}
