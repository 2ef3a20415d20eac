#pragma once

#include "kvkitgui_export.h"

#include <QTextBrowser>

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

private slots:
    void followLink(QUrl const& link);

private:
    FolderDocument* folderDocument;
};
