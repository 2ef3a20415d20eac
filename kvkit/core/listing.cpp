#include "listing.h"

#include "fileutils.h"

#include <QFileInfo>
#include <QSet>

namespace {

struct Walk {
    QDir root;
    QSet<QString> visited;
    std::function<void(QString const&)> const& visit;
};

void walkBelow(QString const& path, Walk& walk)
{
    QString const canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || walk.visited.contains(canonical))
        return;
    walk.visited.insert(canonical);
    walk.visit(path);
    QFileInfoList const subfolders = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, nameOrder());
    for (QFileInfo const& subfolder : subfolders) {
        QString const subPath = subfolder.absoluteFilePath();
        // A link out of the walked folder could lead anywhere, the whole disk included.
        if (!pathInside(walk.root, walk.root.relativeFilePath(subPath)).isEmpty())
            walkBelow(subPath, walk);
    }
}

} // namespace

QDir::SortFlags nameOrder()
{
    return QDir::Name | QDir::IgnoreCase;
}

QFileInfoList filesInNameOrder(QDir const& dir, QString const& pattern)
{
    return dir.entryInfoList(QStringList { pattern }, QDir::Files, nameOrder());
}

void walkFolders(QString const& folder, std::function<void(QString const&)> const& visit)
{
    if (!QFileInfo(folder).isDir())
        return;
    Walk walk { QDir(folder), {}, visit };
    walkBelow(folder, walk);
}
