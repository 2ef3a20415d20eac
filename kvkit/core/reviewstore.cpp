/*
 * Keeps review drafts in memory, merges them into a shared JSON file and turns them into feedback
 * files for learners. An edit changes the entry in memory and leaves a note of what changed, with
 * the revision it was based on. Saving reads the file afresh under a lock, replays the notes over
 * it in order, writes the result and then takes it as the new state in memory. Sending writes
 * feedback from the entries in memory, notes what was delivered and ends in a save if at least one
 * delivery worked. Load before editing, because the merge compares the revisions read then with
 * those on disk.
 */
#include "reviewstore.h"

#include "fileutils.h"
#include "jsonfile.h"
#include "jsonlist.h"
#include "lockfile.h"
#include "recordcheck.h"
#include "solution.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QPair>

#include <algorithm>

namespace {

// These keys sit in the same flat JSON object as the keys of the FeedbackEntry, so a name used
// there must not be reused here. A renamed key makes entries in existing files read as defaults.
QString const reviewsKey = QStringLiteral("reviews");
QString const userNameKey = QStringLiteral("userName");
QString const sectionIdKey = QStringLiteral("sectionId");
QString const revisionKey = QStringLiteral("revision");
QString const conflictKey = QStringLiteral("conflict");
QString const sentKey = QStringLiteral("sent");
QString const sentVerdictKey = QStringLiteral("sentVerdict");
QString const sentCommentKey = QStringLiteral("sentComment");

QString const storeUnreadable = QStringLiteral("хранилище отзывов не читается: %1");
QString const storeBusy = QStringLiteral("хранилище отзывов занято: другой наставник сохраняет его, или "
                                         "папка не даёт сделать файл блокировки «%1»");
QString const storeTooLarge = QStringLiteral("в хранилище отзывов больше %1 записей");
QString const badUserName = QStringLiteral("имя пользователя не может быть именем папки");
QString const noUserFolder
    = QStringLiteral("папки ученика в общей папке для ответов нет, или она не читается");
QString const noSolution = QStringLiteral("в общей папке для ответов нет решения ученика к этому разделу");
QString const documentInTheWay
    = QStringLiteral("документ ответа ученика назван так же, как файл отзыва «%1»");
QString const notWritten = QStringLiteral("файл отзыва не записан");
QString const notWrittenBecause = QStringLiteral("файл отзыва не записан: %1");

// A store holds an entry per reviewed answer of every learner; a training never has this many.
constexpr int MaxStoreEntries = 1000000;

// One observer for all stores in the process; while it is empty, save skips the call.
std::function<void()> betweenReadAndWrite;

// The time and the reviewer's name are left out on purpose: two organisers who wrote the same
// verdict and comment have nothing to settle.
bool sameText(ReviewEntry const& one, ReviewEntry const& other)
{
    return one.review.verdict == other.review.verdict && one.review.comment == other.review.comment;
}

// An answer can have an ordinary entry and a conflict entry side by side, so `conflict` picks
// which of the two is meant. Gives the first match, or -1.
int indexIn(QList<ReviewEntry> const& entries, QString const& userName, QUuid const& sectionId,
    AnswerIdentity const& answer, bool conflict)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).conflict == conflict && entries.at(i).isAbout(userName, sectionId, answer))
            return i;
    return -1;
}

// Reads the store file `path` into `entries`; a missing file gives none.
bool readStore(QString const& path, QList<ReviewEntry>& entries, QString& problem)
{
    entries.clear();
    QFileInfo const info(path);
    // exists() follows links, so it is false for a link whose target is gone. Such a link goes on
    // to the read below instead of passing for an empty store, which a save would then write over.
    if (!info.exists() && !info.isSymLink())
        return true;
    QJsonObject object;
    QString reason;
    if (!readRecordForCheck(path, object, reason)) {
        problem = storeUnreadable.arg(reason);
        return false;
    }
    QJsonValue const list = object.value(reviewsKey);
    // A value that is no array counts as empty here, so a file without the list gives no entries.
    // Exactly 1000000 entries still pass; 1000001 are refused before any is converted.
    if (list.toArray().size() > MaxStoreEntries) {
        problem = storeUnreadable.arg(storeTooLarge.arg(MaxStoreEntries));
        return false;
    }
    entries = recordsFromJson<ReviewEntry>(list);
    return true;
}

} // namespace

// Missing keys give defaults: revision 0, not a conflict, not sent. An identifier that does not
// parse becomes a null QUuid.
ReviewEntry ReviewEntry::fromJson(QJsonObject const& object)
{
    ReviewEntry entry;
    entry.userName = object.value(userNameKey).toString();
    entry.sectionId = QUuid(object.value(sectionIdKey).toString());
    entry.review = FeedbackEntry::fromJson(object);
    entry.revision = object.value(revisionKey).toInt();
    entry.conflict = object.value(conflictKey).toBool();
    entry.sent = object.value(sentKey).toBool();
    entry.sentVerdict = verdictFromKey(object.value(sentVerdictKey).toString());
    entry.sentComment = object.value(sentCommentKey).toString();
    return entry;
}

QJsonObject ReviewEntry::toJson() const
{
    QJsonObject object = review.toJson();
    object.insert(userNameKey, userName);
    object.insert(sectionIdKey, sectionId.toString());
    object.insert(revisionKey, revision);
    object.insert(conflictKey, conflict);
    object.insert(sentKey, sent);
    object.insert(sentVerdictKey, verdictKey(sentVerdict));
    object.insert(sentCommentKey, sentComment);
    return object;
}

bool ReviewEntry::changedSinceSend() const
{
    // A conflict entry is not sent, so it must not ask for a delivery.
    if (conflict)
        return false;
    // A blank entry that was never sent has nothing to deliver. One that was sent goes on to the
    // comparison: a delivered "Good" cleared to "" counts as changed, so the feedback file is
    // written again without it.
    if (!sent)
        return !isBlank();
    return review.verdict != sentVerdict || review.comment != sentComment;
}

bool ReviewEntry::isBlank() const
{
    // A comment of spaces or line breaks alone counts as none.
    return review.verdict == Verdict::None && review.comment.trimmed().isEmpty();
}

bool ReviewEntry::isAbout(QString const& user, QUuid const& section, AnswerIdentity const& answer) const
{
    return userName == user && sectionId == section && review.answer == answer;
}

QString ReviewStore::defaultFolder(QString const& trainingFolder)
{
    return QDir(trainingFolder).filePath(QStringLiteral("Отзывы"));
}

QString ReviewStore::storeFileName()
{
    return QStringLiteral("Отзывы.kvrv");
}

ReviewStore::ReviewStore(QString const& folder)
    : m_folder(folder)
{
}

QString ReviewStore::filePath() const
{
    return QDir(m_folder).filePath(storeFileName());
}

bool ReviewStore::load(QString& problem)
{
    // Read into a local list first, so that a failure leaves the entries and the notes as they
    // were. On success the notes go too, and with them any edits not yet saved.
    QList<ReviewEntry> read;
    if (!readStore(filePath(), read, problem))
        return false;
    m_entries = read;
    m_changed.clear();
    return true;
}

int ReviewStore::indexOf(
    QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer, bool conflict) const
{
    return indexIn(m_entries, userName, sectionId, answer, conflict);
}

// The pointer leads into m_entries: do not keep it across a call that changes the list, such as
// setReview, settleConflict, load or save.
ReviewEntry const* ReviewStore::find(
    QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer) const
{
    int const index = indexOf(userName, sectionId, answer);
    return index < 0 ? nullptr : &m_entries.at(index);
}

QList<ReviewEntry> ReviewStore::conflicts() const
{
    QList<ReviewEntry> found;
    for (ReviewEntry const& entry : m_entries)
        if (entry.conflict)
            found.append(entry);
    return found;
}

QList<ReviewEntry> ReviewStore::changedSinceSend() const
{
    QList<ReviewEntry> changed;
    for (ReviewEntry const& entry : m_entries)
        if (entry.changedSinceSend())
            changed.append(entry);
    return changed;
}

// Holds one note per answer and kind of change. A repeated edit keeps the first note and its base
// revision; the text is not in the note, since save takes the latest from m_entries.
void ReviewStore::noteChange(ReviewEntry const& entry, Change change, int baseRevision)
{
    for (Changed const& held : qAsConst(m_changed))
        if (held.change == change && held.userName == entry.userName && held.sectionId == entry.sectionId
            && held.answer == entry.review.answer)
            return;
    m_changed.append({ entry.userName, entry.sectionId, entry.review.answer, change, baseRevision });
}

void ReviewStore::setReview(QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer,
    Verdict verdict, QString const& comment, QString const& reviewerName)
{
    // Only an entered answer with its document is reviewed: nothing else could name its text.
    if (!answer.isValid())
        return;
    int index = indexOf(userName, sectionId, answer);
    // Taken before the entry is added: a new entry has revision 0 of its own, and -1 is what tells
    // save that this store had read none.
    int const baseRevision = index < 0 ? -1 : m_entries.at(index).revision;
    if (index < 0) {
        ReviewEntry added;
        added.userName = userName;
        added.sectionId = sectionId;
        added.review.answer = answer;
        m_entries.append(added);
        index = m_entries.size() - 1;
    }
    // The reference is taken only after the append, which may move the list's elements.
    ReviewEntry& entry = m_entries[index];
    entry.review.verdict = verdict;
    entry.review.comment = comment;
    entry.review.reviewerName = reviewerName;
    entry.review.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    noteChange(entry, Change::Review, baseRevision);
}

void ReviewStore::settleConflict(
    QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer)
{
    int const conflictIndex = indexOf(userName, sectionId, answer, true);
    if (conflictIndex < 0)
        return;
    // A copy, because the entry leaves the list before its text is passed on to setReview.
    ReviewEntry const taken = m_entries.takeAt(conflictIndex);
    // Noted ahead of the setReview call: save replays notes in order, and a removal replayed after
    // the review would also take a conflict entry that the review had just made.
    noteChange(taken, Change::ConflictSettled, -1);
    // The review keeps the name of whoever wrote the conflicting text, but gets the present time.
    setReview(
        userName, sectionId, answer, taken.review.verdict, taken.review.comment, taken.review.reviewerName);
}

QString ReviewStore::lockFilePath() const
{
    return filePath() + QStringLiteral(".lock");
}

void ReviewStore::setSaveObserver(std::function<void()> observer)
{
    betweenReadAndWrite = std::move(observer);
}

ReviewSave ReviewStore::save()
{
    ReviewSave result;
    QDir().mkpath(m_folder);
    // Without it a second organiser's save between this read and this write would be lost.
    LockFile const lock(lockFilePath());
    if (!lock.isHeld()) {
        result.problem = storeBusy.arg(QDir::toNativeSeparators(lockFilePath()));
        return result;
    }
    QList<ReviewEntry> merged;
    // What another organiser saved since load() is the base: only this store's own changes go in.
    if (!readStore(filePath(), merged, result.problem))
        return result;
    // The notes are replayed in the order they were made, so the text of a new review is in
    // `merged` before a later Sent note looks for it.
    for (Changed const& changed : qAsConst(m_changed)) {
        int const mine = indexOf(changed.userName, changed.sectionId, changed.answer);
        int const theirs = indexIn(merged, changed.userName, changed.sectionId, changed.answer, false);
        if (changed.change == Change::ConflictSettled) {
            int const conflict = indexIn(merged, changed.userName, changed.sectionId, changed.answer, true);
            // Not found when another organiser has already settled it; then there is nothing to
            // remove.
            if (conflict >= 0)
                merged.removeAt(conflict);
            continue;
        }
        if (mine < 0)
            continue;
        ReviewEntry entry = m_entries.at(mine);
        if (changed.change == Change::Sent) {
            // Only the sent state is copied, never the text. If the other organiser has since
            // changed the comment from "A" to "B" and "A" was delivered, the entry keeps "B" with
            // "A" as sent, and so counts as changed since the send.
            if (theirs >= 0) {
                merged[theirs].sent = true;
                merged[theirs].sentVerdict = entry.sentVerdict;
                merged[theirs].sentComment = entry.sentComment;
            }
            continue;
        }
        if (theirs < 0) {
            // An entry new here has base -1 and starts at revision 1; one read at revision 3 that
            // is gone from the file comes back as 4.
            entry.revision = std::max(changed.baseRevision, 0) + 1;
            merged.append(entry);
        } else if (merged.at(theirs).revision == changed.baseRevision) {
            // Sent states are facts about the learner's file, which the other may have changed.
            entry.sent = merged.at(theirs).sent;
            entry.sentVerdict = merged.at(theirs).sentVerdict;
            entry.sentComment = merged.at(theirs).sentComment;
            // Nobody saved this answer in between: read at 3 and still 3 on disk, it becomes 4.
            // Another store that also read 3 will then find 4 and not overwrite it unseen.
            entry.revision = changed.baseRevision + 1;
            merged[theirs] = entry;
        } else if (!sameText(merged.at(theirs), entry)) {
            // The revisions differ and so do the texts: theirs stays the answer's review and this
            // one goes beside it. With equal texts theirs is kept and nothing is added.
            entry.conflict = true;
            entry.sent = false;
            int const conflict = indexIn(merged, changed.userName, changed.sectionId, changed.answer, true);
            if (conflict >= 0)
                merged[conflict] = entry;
            else
                merged.append(entry);
            result.conflicts.append(entry);
        }
    }
    if (betweenReadAndWrite)
        betweenReadAndWrite();
    QJsonObject const object { { reviewsKey, recordsToJson(merged) } };
    result.written = writeJSON(filePath(), object);
    // Memory follows the file only after a successful write. After a failure the entries and notes
    // remain, so the next save can merge them again.
    if (result.written.ok()) {
        m_entries = merged;
        m_changed.clear();
    }
    return result;
}

ReviewSending ReviewStore::send(QString const& solutionsFolder)
{
    // A delivery rewrites the whole feedback file of a learner and section, so each pair is listed
    // once: three changed entries for one pair make one delivery.
    QList<QPair<QString, QUuid>> learners;
    for (ReviewEntry const& entry : qAsConst(m_entries)) {
        QPair<QString, QUuid> const learner { entry.userName, entry.sectionId };
        if (entry.changedSinceSend() && !learners.contains(learner))
            learners.append(learner);
    }
    ReviewSending sending;
    bool anyDelivered = false;
    for (auto const& learner : qAsConst(learners)) {
        ReviewDelivery const delivery = deliver(solutionsFolder, learner.first, learner.second);
        sending.deliveries.append(delivery);
        // Entries of a failed delivery keep their old sent state, so the next send picks them up
        // again.
        if (!delivery.ok())
            continue;
        anyDelivered = true;
        for (ReviewEntry& entry : m_entries) {
            if (entry.conflict || entry.userName != learner.first || entry.sectionId != learner.second)
                continue;
            // Marks all ordinary entries of the pair, unchanged and blank ones too, because the
            // file was written from all of them. For a blank entry this records that the learner
            // is shown nothing.
            entry.sent = true;
            entry.sentVerdict = entry.review.verdict;
            entry.sentComment = entry.review.comment;
            noteChange(entry, Change::Sent, entry.revision);
        }
    }
    if (anyDelivered)
        sending.stored = save();
    return sending;
}

ReviewDelivery ReviewStore::deliver(
    QString const& solutionsFolder, QString const& userName, QUuid const& sectionId) const
{
    ReviewDelivery delivery { userName, sectionId, QString(), QString() };
    QString const userFolder = pathInside(QDir(solutionsFolder), userName);
    // A name such as "a/b" could stay inside the folder and still lead to a folder further down,
    // so the slash is checked separately.
    if (userFolder.isNull() || userName.contains(QLatin1Char('/'))) {
        delivery.problem = badUserName;
        return delivery;
    }
    if (!QFileInfo(userFolder).isDir()) {
        delivery.problem = noUserFolder;
        return delivery;
    }
    Solution solution;
    for (Solution const& found : Solution::findAll(userFolder)) {
        // The folder's name is not enough: the solution itself must name this learner and this
        // section. The first match is taken.
        if (found.userName == userName && found.sectionId == sectionId) {
            solution = found;
            break;
        }
    }
    if (!solution.isValid()) {
        delivery.problem = noSolution;
        return delivery;
    }
    Feedback feedback = Feedback::createFor(solution);
    delivery.filePath = feedback.filePath();
    // Saving the feedback would replace the learner's text.
    for (Answer const& answer : qAsConst(solution.answers)) {
        // Case is ignored because on Windows names that differ only in case mean the same file.
        if (answer.fileName.compare(feedback.fileName, Qt::CaseInsensitive) == 0) {
            delivery.problem = documentInTheWay.arg(feedback.fileName);
            return delivery;
        }
    }
    // Unchanged entries are added too: the file is replaced whole, and a review left out here
    // would vanish from it.
    for (ReviewEntry const& entry : m_entries)
        if (!entry.conflict && !entry.isBlank() && entry.userName == userName && entry.sectionId == sectionId)
            feedback.entries.append(entry.review);
    WriteResult const written = feedback.save();
    if (!written.ok()) {
        QString const reason = writeFailureText(written.failure);
        // writeFailureText gives an empty text for causes it cannot name, and then the general
        // message stands alone. Either way `problem` is set, which is what makes ok() false.
        delivery.problem = reason.isEmpty() ? notWritten : notWrittenBecause.arg(reason);
    }
    return delivery;
}
