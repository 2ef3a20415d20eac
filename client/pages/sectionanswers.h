#pragma once

#include "feedback.h"
#include "section.h"
#include "sharedplace.h"
#include "solution.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QuestionPage;

// The answers of one open section, owned here and by no widget: the section's local solution,
// held once for the form's life, the answers written from the pages' documents, their stores in
// the local and the shared folder, the transfer of a finished section and its archive. It asks
// the learner nothing and shows nothing; what the form must show is reported by signals.
class SectionAnswers : public QObject {
    Q_OBJECT

public:
    explicit SectionAnswers(Section const& section, QObject* parent = nullptr);

    // Writes the page's answer document into the solution's folder and puts the case's answer,
    // final once entered or else one version higher (below FinalVersion), into `solution`;
    // `document` gets the bytes written. A page not entered writes nothing over a final answer.
    // On failure `solution`, `document` and the page's modified state stay as they were, and the
    // result says why.
    static WriteResult writeAnswer(QuestionPage& page, Solution& solution, QByteArray& document);

    // Whether every case of the section file has an entered answer with its document; a case that
    // failed to load keeps the section from ever being complete.
    bool isComplete();

    // "Ввести ответ" on `page`: the answer is stored locally and, with a shared folder, queued for
    // it. True when the local store worked; otherwise localStoreFailed was emitted.
    bool storeEntered(QuestionPage& page);

    // Stores the modified answers of `pages` before the form closes, locally and in the shared
    // folder. At the first one the local folder refuses, `agreeToLose` is asked once; false, with
    // the rest left as it is, when it says no.
    bool storeBeforeClose(QList<QuestionPage*> const& pages, std::function<bool()> const& agreeToLose);

    // A store in the shared folder is running and has not yet run past its time (counted from
    // its start), or is queued and has not waited longer than that time.
    bool isSending() const;

    // The transfer of the finished section into the shared folder; transferEnded tells how it
    // went. With `unlessEqual` a shared copy with the same answers that holds them all is not
    // written again.
    void transfer(bool unlessEqual);

    enum class ArchiveResult { Saved, Incomplete, Failed };
    // Packs the hand-in archive of the section's answers into `path`.
    ArchiveResult saveArchive(QString const& path);

    // The mentor's feedback on the learner's current answers (FeedbackRegistry::shownFor).
    QList<FeedbackEntry> feedback() const;
    // Asks the share thread to read the section's feedback afresh; feedbackChanged tells when
    // that changed what feedback() gives.
    void readFeedback();
    // The learner has the section open: what it shows of the feedback is no longer new.
    void markFeedbackSeen();

    // Whether answers go to the shared folder too, as the settings say.
    static bool usesSharedFolder();

    // How long a store in the shared folder may run before it counts as failed.
    static int sharedStoreTimeoutMs();
    static void setSharedStoreTimeoutForTests(int milliseconds);

signals:
    void solutionSaved(Solution solution);
    // The answer is not in the local folder; `failure` says why, as far as the folder tells.
    void localStoreFailed(WriteFailure failure);
    // A store in the shared folder failed or ran past its time; `savedLocally` tells whether the
    // answer is at least in the local folder.
    void sharedStoreFailed(bool savedLocally);
    // isSending() has become false.
    void answersSent();
    void transferEnded(bool transferred, bool unlessEqual);
    // feedback() may give other entries now.
    void feedbackChanged();

private:
    // The held local solution, looked up again only while it could not be made.
    Solution& local();
    // Writes the page's answer into `solution` and stores it locally; `written` gets the answer
    // as the shared store takes it.
    WriteResult storeLocally(QuestionPage& page, Solution& solution, SharedPlace::WrittenAnswer& written);
    // Writes the page's answer into the staging copy `unsaved` (made on first use), for an answer
    // the local folder did not take but the shared one still should.
    bool writeUnsaved(
        QuestionPage& page, Solution& unsaved, QString& staging, QList<SharedPlace::WrittenAnswer>& written);
    // A copy of the solution's header in a new temporary folder; invalid on failure.
    Solution stagingFor(QString& staging) const;
    // Queues the store of the `written` answers, and the merge of the rest of `source`, into the
    // shared solution; with `reported`, a failure or no word within the time is reported.
    // `staging`, unless empty, is removed afterwards.
    void queueSharedStore(Solution const& source, QList<SharedPlace::WrittenAnswer> const& written,
        bool reported, bool savedLocally, QString const& staging = QString());
    void sharedStoreEnded(int id, bool stored, bool reported, bool savedLocally);
    // The store's time, counted from its queueing, is over: unless it has started (its own time
    // counts then), the form no longer waits for it.
    void sharedStoreQueuedTooLong(int id);
    void sharedStoreOverdue(int id);
    // The store's time, counted from its own start, is over: it counts as failed.
    void sharedStoreLate(int id, bool reported, bool savedLocally);

    Section section;
    Solution held;
    // A shared store not yet answered: whether the form still waits for it, and whether its
    // failure was reported because it ran past its time.
    struct SharedStore {
        bool started = false;
        bool overdue = false;
        bool reportedLate = false;
    };
    QHash<int, SharedStore> sharedStores;
    int lastSharedStore = 0;
};
