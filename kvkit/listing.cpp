/*
 * Lists files and walks folder trees in one shared order, by name regardless of case; the walk
 * visits a folder before its subfolders.
 */
#include "listing.h"

#include <QFileInfo>
#include <QSet>

namespace {

void walkBelow(QString const& path, QSet<QString>& visited, std::function<void(QString const&)> const& visit)
{
    // The canonical path resolves links, so a link back to a parent folder ends there instead of
    // recursing forever; it is empty for a path that does not exist.
    QString const canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    visit(path);
    QFileInfoList const subfolders = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, nameOrder());
    for (QFileInfo const& subfolder : subfolders)
        walkBelow(subfolder.absoluteFilePath(), visited, visit);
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
    QSet<QString> visited;
    walkBelow(folder, visited, visit);
}
