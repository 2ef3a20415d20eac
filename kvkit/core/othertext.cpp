/*
 * Names, finds and writes the numbered files that keep further texts of a document. The search and
 * the writing both count up from 1 through the names otherTextFileName builds, pass over those
 * isTaken claims, and go no further than the first free number, so a gap hides whatever is
 * numbered after it. isTaken must be callable; only stands may be empty.
 */
#include "othertext.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "savefile.h"
#include "validators.h"

#include <QFileInfo>

namespace {

QString const documentSuffix = QStringLiteral("html");
QString const solutionSuffix = QStringLiteral("kvsol");

// A name that stands inside the folder, as pathInside allows it; a link leading nowhere counts as
// free, since the atomic writer replaces it.
bool standsInside(QDir const& folder, QString const& name)
{
    QString const path = pathInside(folder, name);
    return !path.isNull() && QFileInfo::exists(path);
}

bool holdsBytes(QDir const& folder, QString const& name, QByteArray const& bytes)
{
    // A file of another length is settled here without being read.
    return regularFileSizeInside(folder, name) == bytes.size()
        && readFileInside(folder, name, MaxDocumentFileSize) == bytes;
}

} // namespace

QString otherTextMark()
{
    return QStringLiteral(" (другой текст");
}

// For "a/plan.kvsol" and number 2 the tail is " (другой текст 2).html" and "a/" goes back in
// front; number 1 puts no digit in the tail.
QString otherTextFileName(QString const& documentName, int number)
{
    QFileInfo const document(documentName);
    QString suffix = document.suffix();
    if (suffix.isEmpty() || suffix.compare(solutionSuffix, Qt::CaseInsensitive) == 0)
        suffix = documentSuffix;
    QString const tail = otherTextMark() + (number > 1 ? QStringLiteral(" %1").arg(number) : QString())
        + QStringLiteral(").") + suffix;
    QString const name = fittedName(document.completeBaseName(), tail) + tail;
    QString const folder = QFileInfo(QDir::cleanPath(documentName)).path();
    return folder == QStringLiteral(".") ? name : folder + QLatin1Char('/') + name;
}

QStringList otherTextFiles(QDir const& folder, QString const& documentName, NamePredicate const& isTaken,
    NamePredicate const& stands)
{
    QStringList found;
    for (int number = 1; number <= MaxOtherTexts; ++number) {
        QString const name = otherTextFileName(documentName, number);
        // A taken name uses up its number but does not end the search.
        if (isTaken(name))
            continue;
        if (stands) {
            if (!stands(name))
                break;
            found.append(name);
            continue;
        }
        if (!standsInside(folder, name))
            break;
        // A folder standing under the name is left out of the list, yet the count goes on past it.
        if (regularFileSizeInside(folder, name) >= 0)
            found.append(name);
    }
    return found;
}

bool holdsOtherText(
    QDir const& folder, QString const& documentName, QByteArray const& bytes, NamePredicate const& isTaken)
{
    for (QString const& name : otherTextFiles(folder, documentName, isTaken))
        if (holdsBytes(folder, name, bytes))
            return true;
    return false;
}

bool keepOtherText(
    QDir const& folder, QString const& documentName, QByteArray const& bytes, NamePredicate const& isTaken)
{
    for (int number = 1; number <= MaxOtherTexts; ++number) {
        QString const name = otherTextFileName(documentName, number);
        if (isTaken(name))
            continue;
        QString const path = pathInside(folder, name);
        if (path.isNull())
            return false;
        // Each lower number that was not taken has been compared by now, so filling this one
        // neither repeats a text found there nor leaves a gap.
        if (!QFileInfo::exists(path))
            return saveWhole(path, bytes).ok();
        if (holdsBytes(folder, name, bytes))
            return true;
    }
    return false;
}
