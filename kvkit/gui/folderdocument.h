#pragma once

#include "kvkitgui_export.h"

#include <QString>
#include <QTextDocument>

class QDir;
class QUrl;

// A rich-text document that takes what its HTML names (pictures, style sheets) only from
// regular files inside one folder, by relative names, up to the limits of boundedfile.h and
// resourcefile.h.
// Anything else (other places on disk, devices, pipes, the network) is never read: a picture
// shows as an empty frame, a style sheet as none. Until a folder is set nothing is read.
class KVKITGUI_EXPORT FolderDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit FolderDocument(QObject* parent = nullptr);

    void setFolder(QDir const& folder);
    QString folder() const { return m_folder; }

    // What a refused or undecodable picture shows.
    static QImage missingPicture();

protected:
    QVariant loadResource(int type, QUrl const& name) override;

private:
    QVariant loadFromFolder(int type, QUrl const& name) const;
    // The relative file name that `name` gives, or empty for an address of another kind.
    QString resourceName(QUrl const& name) const;

    QString m_folder;
};
