/*
 * Gathers the remarks on a section being edited: first what the library's check finds in its
 * unsaved state, then one for each section that shares its id.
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

QList<SectionRemark> sectionRemarks(
    Section const& section, QHash<QString, QString> const& documents, SectionFolder const& folder)
{
    QList<SectionRemark> remarks;
    for (SectionProblem const& problem : checkEditedSection(section.filePath, section.toJson(), documents))
        remarks.append({ problem.filePath, problem.text, problem.caseNumber });
    // Such a remark is filed under the edited section and names the other one by its path relative
    // to the folder.
    for (Section const& other : folder.sameId(section))
        remarks.append({ section.filePath,
            sameIdText.arg(
                other.name, QDir::toNativeSeparators(QDir(folder.path).relativeFilePath(other.filePath))),
            0 });
    return remarks;
}
