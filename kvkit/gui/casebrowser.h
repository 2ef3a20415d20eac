#pragma once

#include "kvkitgui_export.h"

#include <QTextBrowser>

struct CaseImage;
class FolderDocument;
class QDir;
class QUrl;

// A read-only view of one of a section's documents. What its HTML names is taken only from the
// section folder (FolderDocument), and a clicked link never replaces the document: a web link
// opens in the system's browser, a link to an anchor of the document scrolls there, anything
// else is ignored.
class KVKITGUI_EXPORT CaseBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit CaseBrowser(QWidget* parent = nullptr);

    // The folder the document's pictures and style sheets come from; until set, none is read.
    void setFolder(QDir const& folder);

    // Shows the case document `fileName` of `folder` with its picture, as the learner sees it;
    // false, and nothing changed, when the document does not read (readHTML of htmlfile.h).
    bool showCaseDocument(QDir const& folder, QString const& fileName, CaseImage const& image);

    // The case document `fileName` of `folder` read and built with its picture, as
    // showCaseDocument would show it, for a view that is made later; null when it does not read.
    // The document is not laid out until a view shows it.
    static FolderDocument* readCaseDocument(
        QDir const& folder, QString const& fileName, CaseImage const& image, QObject* parent);
    // Shows a document that readCaseDocument built, which the browser takes over.
    void showCaseDocument(FolderDocument* document);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void followLink(QUrl const& link);

private:
    FolderDocument* folderDocument;
};
