#pragma once

#include "feedback.h"
#include "kvkit_export.h"
#include "savefile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

// The organiser's draft of the review of one entered answer, as the review store keeps it.
struct KVKIT_EXPORT ReviewEntry {
    static ReviewEntry fromJson(QJsonObject const& object);
    QJsonObject toJson() const;

    // Whether the learner's feedback file does not yet say what this entry says.
    bool changedSinceSend() const;
    // Neither a verdict nor a comment: nothing to show the learner.
    bool isBlank() const;
    // The same learner, section and answer.
    bool isAbout(QString const& user, QUuid const& section, AnswerIdentity const& answer) const;

    QString userName;
    QUuid sectionId;
    // The answer, the verdict, the comment, its time and the reviewer.
    FeedbackEntry review;
    // Counted up by every save that changed the verdict or the comment: a save finds out so that
    // another organiser's change is never overwritten unseen.
    int revision = 0;
    // A second organiser's text for an answer whose entry had changed since they read it: kept
    // beside the first, never sent, until someone settles it (ReviewStore::settleConflict).
    bool conflict = false;
    // What the learner's feedback file holds for this answer since the last send.
    bool sent = false;
    Verdict sentVerdict = Verdict::None;
    QString sentComment;
};

// What ReviewStore::save did.
struct KVKIT_EXPORT ReviewSave {
    WriteResult written;
    // Why the store on disk could not be read, so that nothing was written; null when it could.
    QString problem;
    // The entries that another organiser had changed since this store read them: each was kept
    // beside theirs as a conflict entry.
    QList<ReviewEntry> conflicts;

    bool ok() const { return problem.isNull() && written.ok(); }
};

// Whether sending one learner's feedback on one section worked.
struct KVKIT_EXPORT ReviewDelivery {
    QString userName;
    QUuid sectionId;
    // The feedback file, empty when none was found to write.
    QString filePath;
    // Null when the file was written whole; otherwise why not, in a few Russian words.
    QString problem;

    bool ok() const { return problem.isNull(); }
};

// What ReviewStore::send did: one delivery per learner and section whose entries had changed.
struct KVKIT_EXPORT ReviewSending {
    QList<ReviewDelivery> deliveries;
    // The store, saved with the sent states of the deliveries that worked.
    ReviewSave stored;
};

// The organiser's review store: the drafts of every review of a training in one file,
// "Отзывы.kvrv", in a folder the organiser chooses (beside the training, never in a learner's
// folder). Two organisers may work on one store at once: each save reads the file again and
// merges, and an entry changed by the other since it was read is kept beside as a conflict.
class KVKIT_EXPORT ReviewStore {
public:
    // "<training>/Отзывы".
    static QString defaultFolder(QString const& trainingFolder);
    static QString storeFileName();

    explicit ReviewStore(QString const& folder);

    QString folder() const { return m_folder; }
    QString filePath() const;

    // Reads the store file; a missing file is an empty store. On failure false, nothing is
    // taken, and `problem` says why.
    bool load(QString& problem);

    QList<ReviewEntry> const& entries() const { return m_entries; }
    // The entry (not a conflict one) about that answer, null when there is none.
    ReviewEntry const* find(
        QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer) const;
    QList<ReviewEntry> conflicts() const;
    QList<ReviewEntry> changedSinceSend() const;

    // Sets the verdict and the comment of the review of `answer`, stamped with the time and
    // `reviewerName`; kept in memory until save(). Nothing is set for an invalid identity (an
    // answer not entered, or whose document does not read).
    void setReview(QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer,
        Verdict verdict, QString const& comment, QString const& reviewerName);
    // Takes the conflict entry's text as the answer's review and drops the conflict entry.
    void settleConflict(QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer);

    // Writes the changes since load() into the store file, merged with what another organiser
    // saved meanwhile (see ReviewSave::conflicts). The file is read again and replaced under the
    // lock file "Отзывы.kvrv.lock" beside it (lockfile.h), so that two saves never interleave; a
    // lock not got within its wait leaves everything as it was, with the reason in `problem`.
    ReviewSave save();
    QString lockFilePath() const;
    // For tests: called in save() between reading the store file and replacing it.
    static void setSaveObserver(std::function<void()> observer);

    // Writes, for each learner and section with an entry changed since the last send, the
    // feedback file beside their solution in `<solutionsFolder>/<user>/…`: whole or not at all,
    // the entries that are not conflicts and not blank. Marks what was delivered as sent and
    // saves the store.
    ReviewSending send(QString const& solutionsFolder);

private:
    enum class Change {
        Review,
        Sent,
        // settleConflict took the conflict entry away.
        ConflictSettled,
    };
    // A change since load(), by the answer it is about: indexes move as entries come and go.
    struct Changed {
        QString userName;
        QUuid sectionId;
        AnswerIdentity answer;
        Change change;
        // The entry's revision as this store read it, -1 for an entry new here.
        int baseRevision;
    };
    int indexOf(QString const& userName, QUuid const& sectionId, AnswerIdentity const& answer,
        bool conflict = false) const;
    void noteChange(ReviewEntry const& entry, Change change, int baseRevision);
    ReviewDelivery deliver(
        QString const& solutionsFolder, QString const& userName, QUuid const& sectionId) const;

    QString m_folder;
    QList<ReviewEntry> m_entries;
    QList<Changed> m_changed;
};
