#pragma once

#include "feedback.h"
#include "group.h"
#include "progresstable.h"
#include "reviewstore.h"
#include "section.h"
#include "training.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class QThread;

Q_DECLARE_METATYPE(ReviewSending)

// Which answers a view shows.
struct ReviewFilter {
    // Only learners of this group; every learner when empty.
    QString group;
    // Only answers with neither a verdict nor a comment.
    bool notReviewedOnly = false;
    // Only answers judged "Не зачтено".
    bool notPassedOnly = false;
};

// One learner's entered answer to one case, as the review window shows it, with its review as
// the store holds it.
struct ReviewItem {
    QString userName;
    QStringList groups;
    int sectionIndex = -1;
    int caseIndex = -1;
    QUuid sectionId;
    QUuid caseId;
    // The answer as its document lies now: what a review is about.
    AnswerIdentity answer;
    // When the answer's document was written, milliseconds since the epoch (UTC); -1 unknown.
    qint64 enteredAt = -1;
    int wordCount = 0;
    // The learner's text, without markup.
    QString text;

    // The review in the store; none yet when `reviewed` is false.
    Verdict verdict = Verdict::None;
    QString comment;
    QString reviewerName;
    bool reviewed = false;
    // The learner's feedback file says what the review says.
    bool sent = false;
    // A second organiser's text for this answer, kept beside until someone settles it.
    bool hasConflict = false;
    Verdict conflictVerdict = Verdict::None;
    QString conflictComment;
    QString conflictReviewerName;

    bool isSameAnswer(ReviewItem const& other) const
    {
        return userName == other.userName && sectionId == other.sectionId && answer == other.answer;
    }
};

// The review of a training's answers, for the review window: the sections, the learners' entered
// answers (from the shared solutions folder and any folders of collected hand-ins) and the
// organiser's review store. Answer documents are read once, when a view first needs them, through
// the bounded reader; the store is read again by every save.
class ReviewBoard : public QObject {
    Q_OBJECT

public:
    explicit ReviewBoard(QObject* parent = nullptr);
    ~ReviewBoard() override;

    // Opens the training whose settings file is `settingsPath`, with its review store in the
    // default folder. False, with the reason in `problem`, when the settings do not read, name no
    // sections folder, or the store does not read.
    bool open(QString const& settingsPath, QString& problem);
    // Takes the learners' work from a folder of collected hand-ins too.
    void addCollectedFolder(QString const& folder);
    // Reads the review store in `folder` instead; on failure the old one stays, `problem` says why.
    bool useStoreFolder(QString const& folder, QString& problem);

    // The same three on a thread of their own, so that a share that hangs holds up nothing here:
    // the thread reads into values, and the board takes them on its own thread when it ends, with
    // the answers to the case `firstCase` of the section `firstSection` read (the first view the
    // window shows). loadingFinished tells how it went. False when a loading is already running.
    // A loading whose board is gone meanwhile ends on its own and is dropped.
    bool startOpening(QString const& settingsPath, int firstSection = 0, int firstCase = 0);
    bool startAddingCollectedFolder(QString const& folder, int firstSection, int firstCase);
    bool startUsingStoreFolder(QString const& folder);
    // Starts reading, the same way, the answer documents that the view by case (`userName`
    // empty) or by learner would read first; false, starting nothing, when they are all read
    // already or a loading is running.
    bool startReadingView(int sectionIndex, int caseIndex, QString const& userName);
    bool isLoading() const { return m_loading; }
    // How many loadings of any board are still running, those of boards gone too.
    static int runningLoadings();

    Training const& training() const { return m_training; }
    QString storeFolder() const { return m_store.folder(); }
    QList<Section> const& sections() const { return m_sections; }
    // The groups of the groups file by name, in file order.
    QStringList groupNames() const { return m_groupNames; }

    // The name written with each review; the system's user name when empty.
    QString reviewerName() const { return m_reviewerName; }
    void setReviewerName(QString const& name) { m_reviewerName = name; }

    // Every entered answer to the case that passes `filter`, by learner name.
    QList<ReviewItem> byCase(int sectionIndex, int caseIndex, ReviewFilter const& filter = {});
    // The learners with at least one entered answer in the section, by name; of the group when
    // one is given.
    QStringList learners(int sectionIndex, QString const& group = QString()) const;
    // The learner's entered answers to the section that pass `filter` (its group ignored), in the
    // order of the cases.
    QList<ReviewItem> byLearner(int sectionIndex, QString const& userName, ReviewFilter const& filter = {});
    // `item` with its review as the store holds it now.
    ReviewItem refreshed(ReviewItem const& item) const;
    // The learner's work on the section as read, null when none was.
    LearnerWork const* workOf(int sectionIndex, QString const& userName) const;
    // The store's reviews of the learner's answers to the section as a feedback file would hold
    // them once sent: no conflict entries, no blank ones. Which are still about the answers as
    // they lie is for shownFeedback to say.
    Feedback reviewsOf(QString const& userName, QUuid const& sectionId) const;

    // Sets and saves the review of `item`'s answer. The save merges what another organiser saved
    // meanwhile; a review they changed since it was read stays theirs and this one is kept beside
    // it as a conflict (ReviewSave::conflicts).
    ReviewSave saveReview(ReviewItem const& item, Verdict verdict, QString const& comment);
    // Settles the conflict of `item`'s answer: the second text when `takeSecond`, else the first.
    ReviewSave settleConflict(ReviewItem const& item, bool takeSecond);
    // Whether the two above save on a thread of their own (the store's read, lock wait and write),
    // the caller's thread waiting in an event loop that goes on with everything but the user's
    // input: a store on a slow share or a lock held by another organiser holds up no painting.
    // Needs a running application; off by default.
    void setSavingOffThread(bool on) { m_saveOffThread = on; }
    bool isSaving() const { return m_saving; }

    // The comments of the store's reviews that hold every word of `search` (in any letter case),
    // most used first, then the newest; at most `limit`.
    QStringList commentBank(QString const& search, int limit = 50) const;

    // How many reviews are changed since they were last sent.
    int unsentCount() const;
    // Sends the changed reviews to the learners' shared solution folders on a thread of its own,
    // so that a slow or hanging share holds up nothing here; sendingFinished tells how it went.
    // False when a sending is already running or there is no shared solutions folder.
    bool startSending();
    bool isSending() const { return m_sending != nullptr; }

signals:
    void sendingFinished(ReviewSending const& sending);
    // `problem` is null when the loading worked.
    void loadingFinished(QString const& problem);

private:
    struct ReadAnswer {
        AnswerIdentity answer;
        qint64 enteredAt = -1;
        int wordCount = 0;
        QString text;
    };
    // What a loading read, as values; only the parts of its kind are taken.
    struct Load {
        enum Kind {
            OpenTraining,
            AddCollected,
            OtherStore,
            Answers,
        };
        Kind kind = OpenTraining;
        // Null when it worked.
        QString problem;
        ::Training training;
        QList<Section> sections;
        QList<Group> groups;
        QStringList collectedFolders;
        ProgressTable table;
        ReviewStore store { QString() };
        QHash<QString, ReadAnswer> read;
    };
    static Load loadTraining(QString const& settingsPath, int firstSection, int firstCase);
    static Load loadCollected(::Training const& training, QList<Section> const& sections,
        QStringList const& collectedFolders, int firstSection, int firstCase);
    static Load loadStore(QString const& folder);
    // The answers not read yet of the view, each the work and the case.
    QList<QPair<LearnerWork, QUuid>> unreadOfView(
        int sectionIndex, int caseIndex, QString const& userName) const;
    // The answers of the table's learners to the case, read.
    static QHash<QString, ReadAnswer> readFirstView(
        ProgressTable const& table, QList<Section> const& sections, int sectionIndex, int caseIndex);
    static QHash<QString, ReadAnswer> readAll(QList<LearnerWork const*> const& works, QUuid const& caseId);
    bool startLoading(std::function<Load()> load);
    void take(Load const& load);
    ReviewSave saveStore();
    // The learners' work in the training's shared solutions folder and in `collectedFolders`.
    static ProgressTable tableOf(Training const& training, QStringList const& collectedFolders);
    // Indexes the store's entries by learner, section and answer, after every change of them.
    void indexStore();
    // The answer of `work` to `caseId` as its document lies now; an invalid identity when it is not
    // entered or its document does not read. Touches nothing of the board.
    static ReadAnswer readOne(LearnerWork const& work, QUuid const& caseId);
    // Reads the answers of `works` to `caseId` that were not read yet.
    void readAnswers(QList<LearnerWork const*> const& works, QUuid const& caseId);
    // The read answer of `work` to `caseId`, read on first use.
    ReadAnswer const& readAnswer(LearnerWork const& work, QUuid const& caseId);
    ReviewItem itemFor(LearnerWork const& work, int sectionIndex, int caseIndex);
    void fillReview(ReviewItem& item) const;
    bool passes(ReviewItem const& item, ReviewFilter const& filter) const;
    bool inGroup(QString const& userName, QString const& group) const;
    void takeSending(ReviewSending const& sending);

    Training m_training;
    QList<Section> m_sections;
    QStringList m_groupNames;
    QHash<QString, QStringList> m_groupsOfUser;
    QStringList m_collectedFolders;
    ProgressTable m_table;
    ReviewStore m_store { QString() };
    // Whether the store holds a change that its last save did not write.
    bool m_unsaved = false;
    QHash<QString, ReadAnswer> m_read;
    QHash<QString, QList<int>> m_entryIndexes;
    QString m_reviewerName;
    QThread* m_sending = nullptr;
    bool m_loading = false;
    bool m_saveOffThread = false;
    bool m_saving = false;
    // A sending that ended while a save ran: the store is read again after it.
    bool m_reloadAfterSave = false;
};
