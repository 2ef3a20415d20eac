#include "sectionfolder.h"

#include "sectioncheck.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

// Why the section file does not open: the library's first remark about it. A file reached through
// a link leading out of the folder is not read.
QString problemOf(QString const& folder, QString const& filePath)
{
    if (leadsOutOfSectionsFolder(folder, filePath))
        return sectionOutsideFolderText();
    QList<SectionProblem> const problems = checkSection(filePath);
    return problems.isEmpty() ? sectionOutsideFolderText() : problems.first().text;
}

// Every "*.kvs" under `folder` that is no folder, links to folders not followed, in name order.
// Pipes and devices of that name are listed too, so that the list of broken files names them.
QStringList sectionFilesUnder(QString const& folder)
{
    QStringList files;
    QDirIterator it(folder, { QStringLiteral("*.kvs") }, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFileInfo(it.next()).absoluteFilePath());
    files.sort();
    return files;
}

QString sameFile(QString const& path)
{
    // The canonical path is empty for a file that does not exist, such as a section not saved yet,
    // so the absolute path stands in.
    QString const canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

SectionFolder SectionFolder::scan(QString const& folder)
{
    SectionFolder result;
    result.path = folder;
    result.sections = Section::findAll(folder);
    QSet<QString> opened;
    for (Section const& section : qAsConst(result.sections))
        opened.insert(sameFile(section.filePath));
    for (QString const& file : sectionFilesUnder(folder)) {
        if (opened.contains(sameFile(file)))
            continue;
        Section probe;
        probe.filePath = file;
        bool freshId = false;
        bool const mendable = mayMend(folder, file) && probe.openForRepair(freshId);
        result.broken.append({ file, problemOf(folder, file), mendable });
    }
    return result;
}

bool SectionFolder::mayMend(QString const& folder, QString const& filePath)
{
    return !leadsOutOfSectionsFolder(folder, filePath);
}

QList<Section> SectionFolder::sameId(Section const& section) const
{
    QList<Section> found;
    // The section itself is left out by its file, not its id, so a copy under another file name is
    // still found.
    QString const own = sameFile(section.filePath);
    for (Section const& other : sections)
        if (other.id == section.id && sameFile(other.filePath) != own)
            found.append(other);
    return found;
}
