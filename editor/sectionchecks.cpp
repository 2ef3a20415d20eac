/*
 * Builds the remarks shown for the open section by joining two sources: the library's check of its
 * file and the folder's other sections with an equal id.
 */
#include "sectionchecks.h"

#include "section.h"
#include "sectioncheck.h"
#include "sectionfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString const sameIdText = QStringLiteral("тот же идентификатор у раздела «%1» (%2)");

} // namespace

QList<SectionRemark> sectionRemarks(Section const& section, SectionFolder const& folder)
{
    QList<SectionRemark> remarks;
    // A section that has no file yet skips this check, but its id is still compared below.
    if (QFileInfo::exists(section.filePath))
        for (SectionProblem const& problem : checkSection(section.filePath))
            remarks.append({ problem.filePath, problem.text });
    for (Section const& other : folder.sameId(section))
        remarks.append({ section.filePath,
            sameIdText.arg(
                other.name, QDir::toNativeSeparators(QDir(folder.path).relativeFilePath(other.filePath))) });
    return remarks;
}
