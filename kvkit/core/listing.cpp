#include "listing.h"

#include "fileutils.h"

#include <QFileInfo>
#include <QPair>
#include <QRegExp>
#include <QSet>

#include <algorithm>

namespace {

// A wildcard as QDir's name filters read it (whole name, case ignored). The usual "*.ext" is told by
// a plain comparison of the end: a regular expression per entry costs more than the listing.
class NameMatcher {
public:
    explicit NameMatcher(QString const& pattern)
    {
        QStringRef const rest = pattern.midRef(1);
        if (pattern.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*'))
            && !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('['))) {
            bySuffix = true;
            suffix = rest.toString();
        } else {
            wildcard = QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
        }
    }

    bool matches(QString const& name) const
    {
        if (bySuffix)
            return name.endsWith(suffix, Qt::CaseInsensitive);
        return wildcard.exactMatch(name);
    }

private:
    bool bySuffix = false;
    QString suffix;
    QRegExp wildcard;
};

struct Walk {
    QDir root;
    QString canonicalRoot;
    NameMatcher pattern;
    QSet<QString> visited;
    std::function<void(QString const&, QFileInfoList const&)> const& visit;
};

// Where the entry really is: only a link needs resolving, anything else lies in its folder.
QString canonicalEntry(QFileInfo const& entry, QString const& canonicalFolder)
{
    if (entry.isSymLink())
        return entry.canonicalFilePath();
    return canonicalFolder + QLatin1Char('/') + entry.fileName();
}

// `canonical` is where `path` really is, already known to lie inside the walked folder.
void walkBelow(QString const& path, QString const& canonical, Walk& walk)
{
    if (walk.visited.contains(canonical))
        return;
    walk.visited.insert(canonical);
    // One listing gives both the subfolders and the files.
    QFileInfoList const entries
        = QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, nameOrder());
    QFileInfoList files;
    QList<QPair<QString, QString>> subfolders;
    for (QFileInfo const& entry : entries) {
        bool const isFolder = entry.isDir();
        if (!isFolder && !walk.pattern.matches(entry.fileName()))
            continue;
        QString const real = canonicalEntry(entry, canonical);
        // A link out of the walked folder could lead anywhere, the whole disk included.
        if (real.isEmpty() || !surelyLiesWithin(real, walk.canonicalRoot))
            continue;
        if (isFolder)
            subfolders.append(qMakePair(entry.absoluteFilePath(), real));
        else
            files.append(entry);
    }
    walk.visit(path, files);
    for (auto const& subfolder : qAsConst(subfolders))
        walkBelow(subfolder.first, subfolder.second, walk);
}

} // namespace

QDir::SortFlags nameOrder()
{
    return QDir::Name | QDir::IgnoreCase;
}

QFileInfoList filesInNameOrder(QDir const& dir, QString const& pattern)
{
    NameMatcher const matcher(pattern);
    QFileInfoList files = dir.entryInfoList(QDir::Files, nameOrder());
    files.erase(std::remove_if(files.begin(), files.end(),
                    [&matcher](QFileInfo const& file) { return !matcher.matches(file.fileName()); }),
        files.end());
    return files;
}

void walkFolderFiles(QString const& folder, QString const& pattern,
    std::function<void(QString const&, QFileInfoList const&)> const& visit)
{
    QFileInfo const info(folder);
    if (!info.isDir())
        return;
    QString const canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return;
    Walk walk { QDir(folder), canonical, NameMatcher(pattern), {}, visit };
    walkBelow(folder, canonical, walk);
}

void walkFolders(QString const& folder, std::function<void(QString const&)> const& visit)
{
    // No file matches an empty wildcard, so the listing names the subfolders alone.
    walkFolderFiles(folder, QString(), [&visit](QString const& path, QFileInfoList const&) { visit(path); });
}
