#include "folderdocument.h"

#include "boundedfile.h"
#include "resourcefile.h"

#include <QColor>
#include <QDir>
#include <QPainter>
#include <QUrl>

FolderDocument::FolderDocument(QObject* parent)
    : QTextDocument(parent)
{
}

void FolderDocument::setFolder(QDir const& folder)
{
    m_folder = folder.absolutePath();
}

QImage FolderDocument::missingPicture()
{
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(Qt::gray));
    painter.drawRect(0, 0, 15, 15);
    return picture;
}

QVariant FolderDocument::loadResource(int type, QUrl const& name)
{
    QVariant const loaded = loadFromFolder(type, name);
    // Kept with the document, so that a repaint does not read and decode the file again.
    if (loaded.isValid())
        addResource(type, name, loaded);
    return loaded;
}

QVariant FolderDocument::loadFromFolder(int type, QUrl const& name) const
{
    QString const fileName = resourceName(name);
    QDir const folder(m_folder);
    if (type == ImageResource) {
        // Always an image: for a null one the text layout would read the name from disk itself.
        QImage const picture = fileName.isEmpty() ? QImage() : readPicture(folder, fileName);
        return picture.isNull() ? missingPicture() : picture;
    }
    if (type == StyleSheetResource && !fileName.isEmpty())
        return QString::fromUtf8(readFileInside(folder, fileName, MaxDocumentFileSize));
    return QVariant();
}

QString FolderDocument::resourceName(QUrl const& name) const
{
    if (m_folder.isEmpty() || !name.scheme().isEmpty() || !name.host().isEmpty())
        return QString();
    return name.path();
}
