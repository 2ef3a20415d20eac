/*
 * Checks how reviews of learners' answers are saved, merged between two organisers, guarded by a
 * lock file and sent as feedback into the learners' solution folders. Before a test, a temporary
 * folder gets a share with two learners' solutions; several ReviewStore objects opened on one
 * reviews folder then play separate programs. Lock times, observers and the failing share are
 * settings of the whole process, so a test that changes them puts them back before its checks.
 */
#include "feedback.h"
#include "lockfile.h"
#include "reviewstore.h"
#include "smalldisk.h"
#include "solution.h"
#include "testfiles.h"

#ifdef KVK_WITH_SLOWSHARE
#include "slowshare.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

QUuid const sectionId(QStringLiteral("{5d7c2a10-8e3b-4f61-9c2d-0a1b2c3d4e5f}"));
QString const ivanov = QStringLiteral("Иванов Иван");
QString const petrov = QStringLiteral("Петров Пётр");
QString const anna = QStringLiteral("Наставник Анна");
QString const boris = QStringLiteral("Наставник Борис");

// A learner's solution in `shared`/<user>/Раздел with an entered answer to each of `caseCount`
// cases, each document naming the user and the case.
Solution writeSolution(QString const& shared, QString const& userName, int caseCount)
{
    Solution solution;
    solution.sectionId = sectionId;
    solution.fileName = QStringLiteral("Раздел.kvsol");
    solution.userName = userName;
    solution.dirPath = shared + QLatin1Char('/') + userName + QStringLiteral("/Раздел");
    for (int i = 0; i < caseCount; ++i) {
        Case c = Case::createCase();
        // File names count from 1 and texts from 0: the first case of Иванов is "Кейс1 Ответ.html"
        // holding "Иванов Иван: ответ 0".
        c.answerFileName = QStringLiteral("Кейс%1 Ответ.html").arg(i + 1);
        Answer& answer = solution.addAnswer(c);
        answer.markAsFinal();
        writeFile(solution.dir().filePath(answer.fileName),
            (userName + QStringLiteral(": ответ %1").arg(i)).toUtf8());
    }
    solution.save();
    return solution;
}

// The index must lie within the answers written by init(): 0 or 1 for m_ivanov, only 0 for
// m_petrov. A changed copy of a solution can be passed to get the identity of the changed answer.
AnswerIdentity identity(Solution const& solution, int index)
{
    return identityOf(solution.dir(), solution.answers.at(index));
}

// A failed load only prints a warning and the store is still returned, so a test learns of it from
// its later checks or from the log.
std::unique_ptr<ReviewStore> loaded(QString const& folder)
{
    auto store = std::make_unique<ReviewStore>(folder);
    QString problem;
    if (!store->load(problem))
        qWarning("%s", qPrintable(problem));
    return store;
}

} // namespace

// ReadOnly and Failing are arranged through SlowShare and need a build with it; NoRoom uses a
// small mounted disk instead.
enum class Failure {
    ReadOnly,
    Failing,
    NoRoom,
};
// QTest needs the metatype to carry the value in a data column, and the macro must stand outside
// any namespace.
Q_DECLARE_METATYPE(Failure)

class TestReviewStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reviewsSurviveASaveAndALoad();
    void secondOrganiserNeverOverwritesTheFirstUnseen_data();
    void secondOrganiserNeverOverwritesTheFirstUnseen();
    void settlingAConflictTakesTheKeptText();
    void savesOfTwoOrganisersNeverInterleave_data();
    void savesOfTwoOrganisersNeverInterleave();
    void lockLeftByAKilledProgramIsBrokenWhenStale();
    void lockHeldByAnotherRefusesTheSaveWhenTheWaitEnds();
    void brokenStoreIsNeitherReadNorOverwritten();
    void sendReplacesTheFeedbackOfOnlyTheLearnersWhoseReviewsChanged();
    void sendNamesLearnersWithoutASolutionInTheShare();
    void sendNeverWritesOverADocumentNamedLikeTheFeedbackFile();
    void sendOverAFailingShareLeavesTheOldFeedbackWhole_data();
    void sendOverAFailingShareLeavesTheOldFeedbackWhole();

private:
    QString shared() const { return m_dir->filePath(QStringLiteral("shared")); }
    // init() does not make this folder, so a test starts without a store; the share, by contrast,
    // is filled already.
    QString reviews() const { return m_dir->filePath(QStringLiteral("Отзывы")); }

    // Owns the whole tree of one test run. The paths from shared() and reviews() are valid only
    // between init() and cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    Solution m_ivanov;
    Solution m_petrov;
};

// QTest calls this before each test function and again for each data row, so no row sees the
// reviews or feedback of another.
void TestReviewStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ivanov = writeSolution(shared(), ivanov, 2);
    m_petrov = writeSolution(shared(), petrov, 1);
}

void TestReviewStore::cleanup()
{
#ifdef KVK_WITH_SLOWSHARE
    // Must come before the folder is removed: a share still read-only or failing could keep its
    // files from being deleted.
    SlowShare::stop();
#endif
    m_dir.reset();
}

void TestReviewStore::reviewsSurviveASaveAndALoad()
{
    ReviewStore store(reviews());
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);
    QVERIFY(store.save().ok());

    auto const again = loaded(reviews());
    ReviewEntry const* const entry = again->find(ivanov, sectionId, identity(m_ivanov, 0));

    QVERIFY(entry != nullptr);
    QCOMPARE(entry->review.verdict, Verdict::Passed);
    QCOMPARE(entry->review.comment, QStringLiteral("Верно."));
    QCOMPARE(entry->review.reviewerName, anna);
    // The first save of a new review gives it revision 1, and saving does not count as sending, so
    // the entry is still listed by changedSinceSend().
    QCOMPARE(entry->revision, 1);
    QVERIFY(!entry->sent);
    QCOMPARE(again->changedSinceSend().size(), 1);
    QVERIFY(again->find(ivanov, sectionId, identity(m_ivanov, 1)) == nullptr);
    // An answer that is not entered is no answer to review.
    Solution interim = m_ivanov;
    // Only the copy changes, so m_ivanov keeps its entered answer. The setReview() below is
    // ignored without an error, and the store still holds one entry.
    interim.answers[1].version = 3;
    again->setReview(ivanov, sectionId, identity(interim, 1), Verdict::Passed, QStringLiteral("?"), anna);
    QCOMPARE(again->entries().size(), 1);
}

// Each row is one history of two organisers. Anna always comments on answer 0 and saves first; the
// columns say what stood there before, what Boris writes and when he read the store. The column
// kept is the comment expected on answer 0 once both have saved.
void TestReviewStore::secondOrganiserNeverOverwritesTheFirstUnseen_data()
{
    QTest::addColumn<bool>("reviewedBefore");
    QTest::addColumn<int>("secondAnswer");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<bool>("secondReadsAfterFirstSaved");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("conflicts");
    // Both read "Черновик", Anna saves "Анна", then Boris saves "Борис" from the outdated draft.
    // Hers stays on the answer and his goes to the conflicts, so nobody's text is lost.
    QTest::newRow("both change one answer's comment: the second is kept beside the first")
        << true << 0 << QStringLiteral("Борис") << false << QStringLiteral("Анна") << 1;
    QTest::newRow("both write a first comment on one answer: the second is kept beside the first")
        << false << 0 << QStringLiteral("Борис") << false << QStringLiteral("Анна") << 1;
    QTest::newRow("both give one answer the same comment: no conflict")
        << true << 0 << QStringLiteral("Анна") << false << QStringLiteral("Анна") << 0;
    QTest::newRow("they comment on different answers: both stand, no conflict")
        << true << 1 << QStringLiteral("Борис") << false << QStringLiteral("Анна") << 0;
    // Here Boris has seen Anna's text before changing it, so replacing it is intended and his
    // comment wins without a conflict.
    QTest::newRow("the second read the first's save: an ordinary change")
        << true << 0 << QStringLiteral("Борис") << true << QStringLiteral("Борис") << 0;
}

void TestReviewStore::secondOrganiserNeverOverwritesTheFirstUnseen()
{
    QFETCH(bool, reviewedBefore);
    QFETCH(int, secondAnswer);
    QFETCH(QString, secondText);
    QFETCH(bool, secondReadsAfterFirstSaved);
    QFETCH(QString, kept);
    QFETCH(int, conflicts);
    AnswerIdentity const first = identity(m_ivanov, 0);
    if (reviewedBefore) {
        ReviewStore before(reviews());
        before.setReview(ivanov, sectionId, first, Verdict::None, QStringLiteral("Черновик"), anna);
        QVERIFY(before.save().ok());
    }
    auto const annas = loaded(reviews());
    // Both stores are read before either saves, so the second one holds an outdated state unless
    // the row has it read again below.
    auto boriss = loaded(reviews());
    annas->setReview(ivanov, sectionId, first, Verdict::Passed, QStringLiteral("Анна"), anna);
    QVERIFY(annas->save().ok());
    if (secondReadsAfterFirstSaved)
        boriss = loaded(reviews());

    // In the row where both write "Анна" the verdict must agree too, or the reviews would still
    // differ. Where Boris's text is not the one kept, he gives NotPassed, so his review differs
    // from Anna's in verdict and comment.
    Verdict const secondVerdict = secondText == kept ? Verdict::Passed : Verdict::NotPassed;
    boriss->setReview(ivanov, sectionId, identity(m_ivanov, secondAnswer), secondVerdict, secondText, boris);
    ReviewSave const saved = boriss->save();

    // A conflict is not a failed save: ok() holds and the conflict is reported beside it.
    QVERIFY(saved.ok());
    QCOMPARE(saved.conflicts.size(), conflicts);
    auto const after = loaded(reviews());
    QCOMPARE(after->find(ivanov, sectionId, first)->review.comment, kept);
    QCOMPARE(after->conflicts().size(), conflicts);
    if (conflicts > 0)
        QCOMPARE(after->conflicts().first().review.comment, secondText);
    if (secondAnswer != 0)
        QCOMPARE(
            after->find(ivanov, sectionId, identity(m_ivanov, secondAnswer))->review.comment, secondText);
    // What the second store holds now is what is on disk.
    QCOMPARE(boriss->entries().size(), after->entries().size());
}

// The loser of a conflict can still get their text in. The first save of Boris leaves Anna's
// review in place and lists his as a conflict; settling it in his store and saving again puts his
// comment and verdict on the answer and empties the list for everyone who loads the store
// afterwards.
void TestReviewStore::settlingAConflictTakesTheKeptText()
{
    AnswerIdentity const first = identity(m_ivanov, 0);
    auto const annas = loaded(reviews());
    auto const boriss = loaded(reviews());
    annas->setReview(ivanov, sectionId, first, Verdict::Passed, QStringLiteral("Анна"), anna);
    QVERIFY(annas->save().ok());
    boriss->setReview(ivanov, sectionId, first, Verdict::NotPassed, QStringLiteral("Борис"), boris);
    QCOMPARE(boriss->save().conflicts.size(), 1);

    boriss->settleConflict(ivanov, sectionId, first);
    QVERIFY(boriss->save().ok());

    auto const after = loaded(reviews());
    QVERIFY(after->conflicts().isEmpty());
    QCOMPARE(after->find(ivanov, sectionId, first)->review.comment, QStringLiteral("Борис"));
    QCOMPARE(after->find(ivanov, sectionId, first)->review.verdict, Verdict::NotPassed);
}

void TestReviewStore::savesOfTwoOrganisersNeverInterleave_data()
{
    QTest::addColumn<int>("secondAnswer");
    QTest::addColumn<int>("conflicts");
    QTest::newRow("two organisers save different answers at once: both stand") << 1 << 0;
    QTest::newRow("two organisers save one answer at once: the second is kept beside the first") << 0 << 1;
}

// Forces the two saves to overlap instead of hoping for it. Anna's save runs in this thread and,
// from inside, the save observer starts Boris's save in a second thread. He meets her lock, the
// wait observer releases the semaphore, Anna finishes, and only then does he read the store and
// merge into it.
void TestReviewStore::savesOfTwoOrganisersNeverInterleave()
{
    QFETCH(int, secondAnswer);
    QFETCH(int, conflicts);
    auto const annas = loaded(reviews());
    auto const boriss = loaded(reviews());
    annas->setReview(ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Анна"), anna);
    boriss->setReview(ivanov, sectionId, identity(m_ivanov, secondAnswer), Verdict::NotPassed,
        QStringLiteral("Борис"), boris);
    // Boris saves while Anna's save has read the store and not yet replaced it; Anna goes on once
    // Boris waits for her lock, or, were there none, has saved.
    QSemaphore borisWaitsOrEnded;
    // Both flags are atomic because the observers may run in either thread.
    std::atomic<bool> borisWaited { false };
    std::atomic<bool> interleaved { false };
    ReviewSave borisSave;
    std::unique_ptr<QThread> borisThread;
    LockFile::setWaitObserver([&]() {
        // The observer can be called more than once during one wait; only the first call releases
        // the semaphore.
        if (!borisWaited.exchange(true))
            borisWaitsOrEnded.release();
    });
    ReviewStore::setSaveObserver([&]() {
        // Boris's own save calls this observer too. Without the guard it would start another
        // thread from within his and then wait for it.
        if (interleaved.exchange(true))
            return;
        borisThread.reset(QThread::create([&]() {
            borisSave = boriss->save();
            // If no lock stopped Boris, this release lets Anna's save go on, so the test ends with
            // a failed check and not with a hang.
            borisWaitsOrEnded.release();
        }));
        borisThread->start();
        borisWaitsOrEnded.acquire();
    });
    ReviewSave const annaSave = annas->save();
    // The thread must have ended before borisSave is read, and before the observers are removed,
    // since they refer to local variables of this function.
    borisThread->wait();
    ReviewStore::setSaveObserver(nullptr);
    LockFile::setWaitObserver(nullptr);

    QVERIFY(annaSave.ok());
    QVERIFY(borisSave.ok());
    QCOMPARE(borisSave.conflicts.size(), conflicts);
    auto const after = loaded(reviews());
    QCOMPARE(after->find(ivanov, sectionId, identity(m_ivanov, 0))->review.comment, QStringLiteral("Анна"));
    QCOMPARE(after->conflicts().size(), conflicts);
    if (secondAnswer != 0)
        QCOMPARE(after->find(ivanov, sectionId, identity(m_ivanov, secondAnswer))->review.comment,
            QStringLiteral("Борис"));
    QVERIFY(!QFileInfo::exists(annas->lockFilePath()));
    // Proves that Boris really met the lock; without it the test could pass although the saves
    // never overlapped.
    QVERIFY(borisWaited);
}

void TestReviewStore::lockLeftByAKilledProgramIsBrokenWhenStale()
{
    ReviewStore store(reviews());
    // Nobody holds or renews this file, so it can only grow old, as after a program that was
    // killed during a save.
    QVERIFY(writeFile(store.lockFilePath(), "{00000000-0000-0000-0000-000000000000} gone-host"));
    // The first value is the wait for the lock and the second the age at which a lock counts as
    // stale. With 60000 and 100 the lock goes stale long before the wait ends; the next test turns
    // the proportion round to 100 and 60000, so there the wait ends first.
    LockFile::setTimes(60000, 100);
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);

    ReviewSave const saved = store.save();
    // Put back before the checks, because a failed QVERIFY returns at once and would leave these
    // times to the tests that follow.
    LockFile::setTimes(6000, 5000);

    QVERIFY(saved.ok());
    QVERIFY(!QFileInfo::exists(store.lockFilePath()));
    QCOMPARE(loaded(reviews())->entries().size(), 1);
}

void TestReviewStore::lockHeldByAnotherRefusesTheSaveWhenTheWaitEnds()
{
    ReviewStore store(reviews());
    // The lock file lies in the reviews folder, which has to exist before the lock can be taken
    // directly and not through a save.
    QVERIFY(QDir().mkpath(reviews()));
    LockFile::setTimes(100, 60000);
    // Held until the end of the function, so the save below meets a live lock for its whole wait.
    LockFile const other(store.lockFilePath());
    QVERIFY(other.isHeld());
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);

    ReviewSave const saved = store.save();
    LockFile::setTimes(6000, 5000);

    QVERIFY(!saved.ok());
    QVERIFY2(saved.problem.startsWith(QStringLiteral("хранилище отзывов занято")), qPrintable(saved.problem));
    QVERIFY(!QFileInfo::exists(store.filePath()));
    // A refused save must leave the lock of the other holder alone; removing it would let a third
    // program in.
    QVERIFY(QFileInfo::exists(store.lockFilePath()));
}

// A store that cannot be parsed may still hold reviews worth rescuing. The save is refused even
// though the caller went on after the failed load, and the file keeps its bytes.
void TestReviewStore::brokenStoreIsNeitherReadNorOverwritten()
{
    ReviewStore store(reviews());
    QString const path = store.filePath();
    QVERIFY(writeFile(path, "{\"reviews\": ["));
    QString problem;
    QVERIFY(!store.load(problem));
    QVERIFY2(problem.startsWith(QStringLiteral("хранилище отзывов не читается: ошибка JSON")),
        qPrintable(problem));

    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);
    ReviewSave const saved = store.save();

    QVERIFY(!saved.ok());
    QCOMPARE(fileBytes(path), QByteArray("{\"reviews\": ["));
}

void TestReviewStore::sendReplacesTheFeedbackOfOnlyTheLearnersWhoseReviewsChanged()
{
    ReviewStore store(reviews());
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);
    store.setReview(
        petrov, sectionId, identity(m_petrov, 0), Verdict::NotPassed, QStringLiteral("Нет."), anna);
    QVERIFY(store.save().ok());
    ReviewSending const first = store.send(shared());
    QCOMPARE(first.deliveries.size(), 2);
    QVERIFY(first.deliveries.at(0).ok() && first.deliveries.at(1).ok());
    QVERIFY(first.stored.ok());
    // Kept to show that the second send leaves Петров's file byte for byte as it was, since none
    // of his reviews changes in between.
    QByteArray const petrovsFeedback = fileBytes(Feedback::createFor(m_petrov).filePath());

    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::NotPassed, QStringLiteral("Исправлено."), anna);
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 1), Verdict::None, QStringLiteral("И второй."), anna);
    // There is no save() after the two changes: send() works from what the store holds, so the new
    // comments must arrive all the same.
    ReviewSending const second = store.send(shared());

    QCOMPARE(second.deliveries.size(), 1);
    QCOMPARE(second.deliveries.first().userName, ivanov);
    QVERIFY(second.deliveries.first().ok());
    QCOMPARE(fileBytes(Feedback::createFor(m_petrov).filePath()), petrovsFeedback);
    FeedbackRead const read = readFeedbackFor(m_ivanov);
    QCOMPARE(read.state, FeedbackRead::Read);
    QList<FeedbackEntry> const shown = shownFeedback(m_ivanov, read.feedback);
    QCOMPARE(shown.size(), 2);
    // The changed comment replaced the one sent before.
    QCOMPARE(read.feedback.entries.size(), 2);
    QCOMPARE(shown.at(0).comment, QStringLiteral("Исправлено."));
    QCOMPARE(shown.at(0).verdict, Verdict::NotPassed);
    QCOMPARE(shown.at(1).comment, QStringLiteral("И второй."));
    QVERIFY(loaded(reviews())->changedSinceSend().isEmpty());
    // Once everything is delivered and marked as sent, another send has no learner to write to.
    QVERIFY(store.send(shared()).deliveries.isEmpty());
}

void TestReviewStore::sendNamesLearnersWithoutASolutionInTheShare()
{
    ReviewStore store(reviews());
    store.setReview(QStringLiteral("Гость"), sectionId, identity(m_ivanov, 0), Verdict::Passed,
        QStringLiteral("?"), anna);

    // The identity is a real one, borrowed from Иванов; what is lacking is a folder named "Гость"
    // in the share.
    ReviewSending const sending = store.send(shared());

    QCOMPARE(sending.deliveries.size(), 1);
    QCOMPARE(sending.deliveries.first().problem,
        QStringLiteral("папки ученика в общей папке для ответов нет, или она не читается"));
    // An undelivered review stays marked as changed, so a later send takes it up again.
    QCOMPARE(store.changedSinceSend().size(), 1);
}

void TestReviewStore::sendNeverWritesOverADocumentNamedLikeTheFeedbackFile()
{
    Solution clash = m_petrov;
    // The name differs from "Раздел.kvfb" only in case. On a file system that ignores case the two
    // are one file, and writing the feedback would destroy the learner's text, so the sending is
    // refused whatever the platform.
    clash.answers[0].fileName = QStringLiteral("раздел.KVFB");
    QVERIFY(writeFile(clash.dir().filePath(clash.answers.at(0).fileName), "<p>Текст ученика</p>"));
    // The solution file in the share has to name the renamed document, as send() is given only the
    // share and not this object.
    QVERIFY(clash.save().ok());
    ReviewStore store(reviews());
    store.setReview(petrov, sectionId, identity(clash, 0), Verdict::Passed, QStringLiteral("Верно."), anna);

    ReviewSending const sending = store.send(shared());

    QCOMPARE(sending.deliveries.size(), 1);
    QCOMPARE(sending.deliveries.first().problem,
        QStringLiteral("документ ответа ученика назван так же, как файл отзыва «Раздел.kvfb»"));
    QCOMPARE(
        fileBytes(clash.dir().filePath(clash.answers.at(0).fileName)), QByteArray("<p>Текст ученика</p>"));
}

void TestReviewStore::sendOverAFailingShareLeavesTheOldFeedbackWhole_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("a read-only share") << Failure::ReadOnly;
    QTest::newRow("a share that fails every call") << Failure::Failing;
    QTest::newRow("a share with no room left") << Failure::NoRoom;
}

// Sends once while the share works, then again while it fails, and expects the first feedback file
// unchanged, no leftover files and the review still waiting to be sent.
void TestReviewStore::sendOverAFailingShareLeavesTheOldFeedbackWhole()
{
    QFETCH(Failure, failure);
#ifndef KVK_WITH_SLOWSHARE
    if (failure != Failure::NoRoom)
        QSKIP("the failing share stand-in replaces the C library's calls, which only Linux lets it do");
#endif
    SmallDisk disk(128);
    QString share = shared();
    if (failure == Failure::NoRoom) {
        if (!disk.isMounted())
            QSKIP("a small disk cannot be mounted here (that needs root on Linux)");
        share = disk.filePath(QStringLiteral("shared"));
        // The member is replaced as well, so that the identities and paths used below belong to
        // the solution on the small disk.
        m_ivanov = writeSolution(share, ivanov, 1);
    }
    ReviewStore store(reviews());
    store.setReview(
        ivanov, sectionId, identity(m_ivanov, 0), Verdict::Passed, QStringLiteral("Верно."), anna);
    QVERIFY(store.send(share).deliveries.first().ok());
    QString const feedbackFile = Feedback::createFor(m_ivanov).filePath();
    QByteArray const before = fileBytes(feedbackFile);
    // The list of names is compared later to show that a failed write leaves no temporary file in
    // the learner's folder.
    QStringList const namesBefore = fileNamesBelow(m_ivanov.dirPath);
    // 200 * 1024 gives 204800 characters of one byte each in UTF-8, enough to overflow the small
    // disk, while the short first comment fits.
    QString const large(200 * 1024, QLatin1Char('x'));
    store.setReview(ivanov, sectionId, identity(m_ivanov, 0), Verdict::NotPassed, large, anna);

#ifdef KVK_WITH_SLOWSHARE
    if (failure != Failure::NoRoom) {
        // Started only now, because the solution, the first feedback and the state to compare with
        // all need a working share.
        SlowShare::start(share);
        SlowShare::setReadOnly(failure == Failure::ReadOnly);
        SlowShare::setFailing(failure == Failure::Failing);
    }
#endif
    ReviewSending const sending = store.send(share);
#ifdef KVK_WITH_SLOWSHARE
    // The checks below read the share themselves, so it has to work again first.
    SlowShare::stop();
#endif

    QCOMPARE(sending.deliveries.size(), 1);
    QVERIFY(!sending.deliveries.first().ok());
    QVERIFY(!sending.deliveries.first().problem.isEmpty());
    QCOMPARE(fileBytes(feedbackFile), before);
    QCOMPARE(fileNamesBelow(m_ivanov.dirPath), namesBefore);
    QCOMPARE(store.changedSinceSend().size(), 1);
}

QTEST_GUILESS_MAIN(TestReviewStore)
#include "tst_reviewstore.moc"
