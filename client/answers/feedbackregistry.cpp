#include "feedbackregistry.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "jsonfile.h"
#include "recordcheck.h"
#include "solutionregistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using SolutionRegistry::Local;

namespace FeedbackRegistry {

QString const seenFileName = QStringLiteral("SeenFeedback.json");

namespace {

QString const sectionsKey = QStringLiteral("sections");

// The local copies read so far, by section; an empty feedback where there is none.
QHash<QUuid, Feedback> copies;
// What the learner has seen: per section the marks of the entries shown when it was last opened.
QHash<QUuid, QSet<QString>> seen;
// The user whose seen marks were read; they are read again for another.
QString seenUser;
bool seenRead = false;

// The registered local solution of the section; invalid when there is none.
Solution localSolution(QUuid const& sectionId)
{
    if (!SolutionRegistry::hasSolution(Local, sectionId))
        return Solution();
    return SolutionRegistry::solutionAt(Local, sectionId);
}

// The local copy beside `local`, with no entries where its file is missing or refused.
Feedback readCopy(Solution const& local)
{
    FeedbackRead const read = readFeedbackFor(local);
    return read.state == FeedbackRead::Read ? read.feedback : Feedback::createFor(local);
}

Feedback const& copyOf(Solution const& local)
{
    auto found = copies.find(local.sectionId);
    // A copy read beside another folder is of no use once the solution moved.
    if (found == copies.end() || found->dirPath != local.dirPath)
        found = copies.insert(local.sectionId, readCopy(local));
    return *found;
}

// An entry is marked by all it says: changed and sent again, it is new again.
QString markOf(FeedbackEntry const& entry)
{
    QByteArray const bytes = QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32));
}

QString seenFilePath()
{
    QString const place = SolutionRegistry::placeFolder(Local);
    QString const user = place.isNull() ? QString() : SolutionRegistry::userFolder(place);
    return user.isNull() ? QString() : pathInside(QDir(user), seenFileName);
}

void readSeen()
{
    if (seenRead && seenUser == SolutionRegistry::currentUser())
        return;
    seenRead = true;
    seenUser = SolutionRegistry::currentUser();
    seen.clear();
    QString const path = seenFilePath();
    if (path.isNull())
        return;
    QFileInfo const file(path);
    QByteArray const bytes = readFileInside(file.dir(), file.fileName(), MaxRecordFileSize);
    QJsonObject const sections = QJsonDocument::fromJson(bytes).object().value(sectionsKey).toObject();
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QUuid const id(section.key());
        QJsonArray const marks = section.value().toArray();
        if (id.isNull() || marks.size() > MaxFeedbackEntries)
            continue;
        for (QJsonValue const& mark : marks)
            seen[id].insert(mark.toString());
    }
}

void writeSeen()
{
    QString const path = seenFilePath();
    if (path.isNull())
        return;
    QJsonObject sections;
    for (auto section = seen.constBegin(); section != seen.constEnd(); ++section) {
        QStringList marks = section.value().values();
        marks.sort();
        sections.insert(section.key().toString(), QJsonArray::fromStringList(marks));
    }
    // Lost, it only shows the mark of new feedback once more.
    writeJSON(path, QJsonObject { { sectionsKey, sections } });
}

// Puts `feedback` beside `local` as its copy; false when it could not be written.
bool writeCopy(Solution const& local, Feedback feedback)
{
    feedback.dirPath = local.dirPath;
    feedback.fileName = Feedback::fileNameFor(local.fileName);
    if (pathInside(local.dir(), feedback.fileName).isNull() || !feedback.save())
        return false;
    copies.insert(local.sectionId, feedback);
    return true;
}

bool removeCopy(Solution const& local)
{
    Feedback const empty = Feedback::createFor(local);
    QString const path = pathInside(local.dir(), empty.fileName);
    if (path.isNull())
        return false;
    QFileInfo const file(path);
    if ((file.exists() || file.isSymLink()) && !QFile::remove(path))
        return false;
    copies.insert(local.sectionId, empty);
    return true;
}

} // namespace

Notifier* notifier()
{
    static Notifier instance;
    return &instance;
}

QList<FeedbackEntry> shownFor(QUuid const& sectionId)
{
    Solution const local = localSolution(sectionId);
    if (!local.isValid())
        return {};
    Feedback const& copy = copyOf(local);
    return copy.entries.isEmpty() ? QList<FeedbackEntry>() : shownFeedback(local, copy);
}

void take(QUuid const& sectionId, FeedbackRead const& read)
{
    Solution const local = localSolution(sectionId);
    if (!local.isValid() || read.state == FeedbackRead::Refused)
        return;
    Feedback const& held = copyOf(local);
    bool const same
        = read.state == FeedbackRead::Read ? held.toJson() == read.feedback.toJson() : held.entries.isEmpty();
    if (same)
        return;
    bool const changed
        = read.state == FeedbackRead::Read ? writeCopy(local, read.feedback) : removeCopy(local);
    if (changed)
        emit notifier()->changed(sectionId);
}

bool hasUnseen(QUuid const& sectionId)
{
    QList<FeedbackEntry> const shown = shownFor(sectionId);
    if (shown.isEmpty())
        return false;
    readSeen();
    QSet<QString> const& marks = seen[sectionId];
    for (FeedbackEntry const& entry : shown)
        if (!marks.contains(markOf(entry)))
            return true;
    return false;
}

void markSeen(QUuid const& sectionId)
{
    if (!hasUnseen(sectionId))
        return;
    QSet<QString> marks;
    for (FeedbackEntry const& entry : shownFor(sectionId))
        marks.insert(markOf(entry));
    seen.insert(sectionId, marks);
    writeSeen();
    emit notifier()->changed(sectionId);
}

void resetForTests()
{
    copies.clear();
    seen.clear();
    seenUser.clear();
    seenRead = false;
}

} // namespace FeedbackRegistry
