/*
 * Checks how learners' answers become review items, how verdicts and comments on them are saved
 * and sent, and how a review's PDF file is named. Before each test init() writes a small training
 * to disk, with one section of two cases and three learners, and opened() then gives a board that
 * reads it. Boards hold no state in common: two boards, or a board and a ReviewStore, meet in the
 * files of the training, which is how the tests play a later run or a second organiser. Items
 * taken from a board are snapshots, so a test asks the board again after each change.
 */
#include "reviewboard.h"
#include "reviewfixture.h"
#include "reviewpdf.h"

#include "feedback.h"
#include "reviewstore.h"
#include "testfiles.h"
#include "validators.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The expected lists are in alphabetical order of these names: Иванова, Орлова, Петров, Сидоров.
// The last constant is an organiser who reviews, not a learner.
QString const maria = QStringLiteral("Иванова Мария");
QString const petr = QStringLiteral("Петров Пётр");
QString const semen = QStringLiteral("Сидоров Семён");
QString const olga = QStringLiteral("Орлова Ольга");
QString const boris = QStringLiteral("Наставник Борис");

// Keeps the order and any duplicates, so a comparison with its result checks the sorting as well
// as who is there.
QStringList namesOf(QList<ReviewItem> const& items)
{
    QStringList names;
    for (ReviewItem const& item : items)
        names.append(item.userName);
    return names;
}

} // namespace

// The training and the solutions are built anew before each test and each data row, so a test may
// overwrite files or save reviews freely.
class TestReviewBoard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void byCaseGivesEveryEnteredAnswerToTheCase();
    void collectedHandInsAreReviewedToo();
    void byLearnerGivesTheLearnersAnswersInCaseOrder();
    void filtersNarrowTheAnswers_data();
    void filtersNarrowTheAnswers();
    void reviewOfAChangedTextIsNotShownUnderTheNewOne();
    void commentBankOffersEarlierCommentsThatHoldTheWords();
    void secondOrganisersSaveOfOneAnswerIsAConflictToSettle_data();
    void secondOrganisersSaveOfOneAnswerIsAConflictToSettle();
    void sendingWritesEachLearnersFeedback();
    void settingsWithoutSectionsFolderDoNotOpen();
    void proposedPdfNameIsOneWindowsTakes_data();
    void proposedPdfNameIsOneWindowsTakes();
    void longPdfNameIsCutToFit();

private:
    // Opens a new board over the current training. A test calls it again when it needs a reader
    // that knows nothing but the files.
    std::unique_ptr<ReviewBoard> opened();

    std::unique_ptr<ReviewTraining> m_training;
    Section m_section;
    // The solutions as init() wrote them. Tests use them to find a learner's folder and document
    // files on disk.
    Solution m_maria;
    Solution m_petr;
    Solution m_semen;
};

void TestReviewBoard::init()
{
    // The training comes first, since the groups, the section and the solutions are all written
    // into it.
    m_training = std::make_unique<ReviewTraining>();
    m_training->writeGroups(
        { { QStringLiteral("9 А"), { maria, petr } }, { QStringLiteral("9 Б"), { semen } } });
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    QString const shared = m_training->sharedPath();
    // Each entry is a case index and a text; a third value of false leaves the answer a draft. So
    // the first case has entered answers from Мария and Пётр, the second from Мария and Семён.
    m_maria = m_training->addSolution(shared, maria, m_section,
        { { 0, QStringLiteral("Поговорить с обоими после урока.") }, { 1, QStringLiteral("Не замечать.") } });
    m_petr = m_training->addSolution(shared, petr, m_section,
        { { 0, QStringLiteral("Позвать родителей") }, { 1, QStringLiteral("Пока думаю"), false } });
    // Семён has only a draft of the first case.
    m_semen = m_training->addSolution(shared, semen, m_section,
        { { 0, QStringLiteral("Черновик"), false },
            { 1, QStringLiteral("Обсудить с классом, из-за чего смеются.") } });
}

void TestReviewBoard::cleanup()
{
    // Assigning a new training in init() would also replace this one; the reset ends it with the
    // test that used it.
    m_training.reset();
}

std::unique_ptr<ReviewBoard> TestReviewBoard::opened()
{
    auto board = std::make_unique<ReviewBoard>();
    // Set before any review is saved, because the name is stored with the review and read back by
    // other boards.
    board->setReviewerName(QStringLiteral("Наставник Анна"));
    QString problem;
    // A failure to open is printed and the board is returned all the same; the test then fails on
    // its own checks, with the reason in the log.
    if (!board->open(m_training->settingsPath(), problem))
        qWarning("%s", qPrintable(problem));
    return board;
}

void TestReviewBoard::byCaseGivesEveryEnteredAnswerToTheCase()
{
    auto const board = opened();
    QCOMPARE(board->sections().size(), 1);

    QList<ReviewItem> const first = board->byCase(0, 0);
    QList<ReviewItem> const second = board->byCase(0, 1);

    // Drafts are left out: Семён is missing from the first case and Пётр from the second.
    QCOMPARE(namesOf(first), (QStringList { maria, petr }));
    QCOMPARE(namesOf(second), (QStringList { maria, semen }));
    ReviewItem const& answer = first.first();
    QCOMPARE(answer.text, QStringLiteral("Поговорить с обоими после урока."));
    // Words are counted without punctuation: "Поговорить с обоими после урока." gives five.
    QCOMPARE(answer.wordCount, 5);
    // The hyphenated "из-за" counts as one word, which makes six in "Обсудить с классом, из-за
    // чего смеются."
    QCOMPARE(second.last().wordCount, 6);
    QCOMPARE(answer.groups, QStringList { QStringLiteral("9 А") });
    // The item carries the same identity that is computed from the solution's folder and its
    // answer. Reviews are stored and found by it.
    QCOMPARE(answer.answer, identityOf(m_maria.dir(), m_maria.answers.at(0)));
    QString const document = m_maria.dir().filePath(m_maria.answers.at(0).fileName);
    // The time of entry is the document file's modification time, in milliseconds since the epoch.
    QCOMPARE(answer.enteredAt, QFileInfo(document).lastModified().toMSecsSinceEpoch());
    QVERIFY(!answer.reviewed);
}

void TestReviewBoard::collectedHandInsAreReviewedToo()
{
    // A folder apart from the shared one, so the board does not see its solutions until it is told
    // of it.
    QString const collected = m_training->filePath(QStringLiteral("collected"));
    m_training->addSolution(collected, olga, m_section, { { 0, QStringLiteral("Из архива") } });
    auto const board = opened();
    QCOMPARE(namesOf(board->byCase(0, 0)), (QStringList { maria, petr }));

    board->addCollectedFolder(collected);

    // The added folder takes effect without opening the board again, and its learner is sorted in
    // among the others, not put at the end.
    QCOMPARE(namesOf(board->byCase(0, 0)), (QStringList { maria, olga, petr }));
    // Семён is listed although his first answer is a draft: his entered answer to the second case
    // is enough.
    QCOMPARE(board->learners(0), (QStringList { maria, olga, petr, semen }));
}

void TestReviewBoard::byLearnerGivesTheLearnersAnswersInCaseOrder()
{
    auto const board = opened();

    QList<ReviewItem> const ofMaria = board->byLearner(0, maria);
    QList<ReviewItem> const ofPetr = board->byLearner(0, petr);

    QCOMPARE(ofMaria.size(), 2);
    QCOMPARE(ofMaria.at(0).caseId, m_section.cases.at(0).id);
    QCOMPARE(ofMaria.at(1).caseId, m_section.cases.at(1).id);
    QCOMPARE(ofMaria.at(1).text, QStringLiteral("Не замечать."));
    // The draft of the second case gives no item, so one answer is left for Пётр.
    QCOMPARE(ofPetr.size(), 1);
    QCOMPARE(ofPetr.first().caseIndex, 0);
    QCOMPARE(board->learners(0, QStringLiteral("9 Б")), QStringList { semen });
}

// All rows share the review saved in the test body: the answer from Мария is judged not passed,
// the one from Пётр has no review.
void TestReviewBoard::filtersNarrowTheAnswers_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("notReviewed");
    QTest::addColumn<bool>("notPassed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no filter shows everyone's answer")
        << QString() << false << false << QStringList { maria, petr };
    // The same list as without a filter, because both learners who entered this answer are in this
    // group.
    QTest::newRow("a group shows its learners only")
        << QStringLiteral("9 А") << false << false << QStringList { maria, petr };
    // The group's one learner has just a draft of this case, so the list is empty, not an error.
    QTest::newRow("a group without answers to the case shows none")
        << QStringLiteral("9 Б") << false << false << QStringList();
    QTest::newRow("not yet reviewed leaves out the reviewed answer")
        << QString() << true << false << QStringList { petr };
    // An answer without a review is not taken for one that did not pass, so Пётр is left out.
    QTest::newRow("not passed shows the answer judged so")
        << QString() << false << true << QStringList { maria };
}

void TestReviewBoard::filtersNarrowTheAnswers()
{
    QFETCH(QString, group);
    QFETCH(bool, notReviewed);
    QFETCH(bool, notPassed);
    QFETCH(QStringList, shown);
    auto const board = opened();
    // Saved before filtering, since two of the filters depend on it. The first item is the answer
    // from Мария.
    QVERIFY(board->saveReview(board->byCase(0, 0).first(), Verdict::NotPassed, QStringLiteral("Мало.")).ok());
    ReviewFilter filter;
    // An empty group name means no restriction by group.
    filter.group = group;
    filter.notReviewedOnly = notReviewed;
    filter.notPassedOnly = notPassed;

    QCOMPARE(namesOf(board->byCase(0, 0, filter)), shown);
}

void TestReviewBoard::reviewOfAChangedTextIsNotShownUnderTheNewOne()
{
    {
        // The inner block destroys the first board, so the review seen below was read from the
        // store.
        auto const board = opened();
        QVERIFY(
            board->saveReview(board->byCase(0, 0).first(), Verdict::Passed, QStringLiteral("Хорошо.")).ok());
    }
    auto const reopened = opened();
    ReviewItem const before = reopened->byCase(0, 0).first();
    QVERIFY(before.reviewed);
    QCOMPARE(before.comment, QStringLiteral("Хорошо."));
    QCOMPARE(before.verdict, Verdict::Passed);
    QCOMPARE(before.reviewerName, QStringLiteral("Наставник Анна"));

    // The learner's document is replaced in place under the same file name; what changes is its
    // text, and the stored review no longer belongs to it.
    QVERIFY(writeFile(m_maria.dir().filePath(m_maria.answers.at(0).fileName),
        paragraphDocument(QStringLiteral("Совсем другой текст"))));
    // Another new board, so that the changed file is read from disk.
    auto const afterChange = opened();
    ReviewItem const after = afterChange->byCase(0, 0).first();

    QCOMPARE(after.text, QStringLiteral("Совсем другой текст"));
    // The answer counts as not yet reviewed and will be offered for review again.
    QVERIFY(!after.reviewed);
    QVERIFY(after.comment.isEmpty());
}

void TestReviewBoard::commentBankOffersEarlierCommentsThatHoldTheWords()
{
    auto const board = opened();
    // The indexes used below: 0 is Мария and 1 is Пётр in the first case, 2 is Мария and 3 is
    // Семён in the second.
    QList<ReviewItem> const items = board->byCase(0, 0) + board->byCase(0, 1);
    QString const often = QStringLiteral("Опишите, что скажете ученикам.");
    QString const once = QStringLiteral("Хорошо, но кратко.");
    // A comment without a verdict is saved as well and enters the bank.
    QVERIFY(board->saveReview(items.at(0), Verdict::None, once).ok());
    QVERIFY(board->saveReview(items.at(1), Verdict::None, often).ok());
    QVERIFY(board->saveReview(items.at(2), Verdict::None, often).ok());

    // An empty query offers the whole bank. The comment given to two answers appears once, ahead
    // of the one given to a single answer.
    QCOMPARE(board->commentBank(QString()), (QStringList { often, once }));
    // The words match in any order and regardless of letter case.
    QCOMPARE(board->commentBank(QStringLiteral("КРАТКО хорошо")), QStringList { once });
    // All the words must be in the same comment. Here "кратко" is in one and "ученикам" in the
    // other, so nothing is offered.
    QCOMPARE(board->commentBank(QStringLiteral("кратко ученикам")), QStringList());
    // Another board of the same training offers them too: the bank is the training's store.
    QCOMPARE(opened()->commentBank(QStringLiteral("ученикам")), QStringList { often });
}

void TestReviewBoard::secondOrganisersSaveOfOneAnswerIsAConflictToSettle_data()
{
    // False keeps the review that reached the store first, true the one that came second.
    QTest::addColumn<bool>("takeSecond");
    QTest::addColumn<QString>("kept");
    QTest::newRow("the first text kept") << false << QStringLiteral("Борис: верно");
    QTest::newRow("the second text kept") << true << QStringLiteral("Анна: неверно");
}

void TestReviewBoard::secondOrganisersSaveOfOneAnswerIsAConflictToSettle()
{
    QFETCH(bool, takeSecond);
    QFETCH(QString, kept);
    // Анна's board is opened before Борис saves, so it does not know of his review when it saves
    // its own.
    auto const annas = opened();
    ReviewItem const item = annas->byCase(0, 0).first();
    // The second organiser is played by a store object on the same folder, without a board.
    ReviewStore boriss(m_training->storeFolder());
    boriss.setReview(
        item.userName, item.sectionId, item.answer, Verdict::Passed, QStringLiteral("Борис: верно"), boris);
    QVERIFY(boriss.save().ok());

    // The save succeeds and reports the conflict in its result: the second review is written
    // beside the first and does not replace it.
    ReviewSave const saved = annas->saveReview(item, Verdict::NotPassed, QStringLiteral("Анна: неверно"));

    QVERIFY(saved.ok());
    QCOMPARE(saved.conflicts.size(), 1);
    // The item was taken before either save, so its current state has to be asked for. The first
    // review saved is the one shown, and the later one is given as the conflict.
    ReviewItem const shown = annas->refreshed(item);
    QVERIFY(shown.hasConflict);
    QCOMPARE(shown.comment, QStringLiteral("Борис: верно"));
    QCOMPARE(shown.reviewerName, boris);
    QCOMPARE(shown.conflictComment, QStringLiteral("Анна: неверно"));
    QCOMPARE(shown.conflictVerdict, Verdict::NotPassed);

    QVERIFY(annas->settleConflict(item, takeSecond).ok());

    // A new store reads the files, which proves that the settlement was written and not just held
    // by the board.
    ReviewStore after(m_training->storeFolder());
    QString problem;
    QVERIFY(after.load(problem));
    QVERIFY(after.conflicts().isEmpty());
    QCOMPARE(after.find(item.userName, item.sectionId, item.answer)->review.comment, kept);
    QVERIFY(!annas->refreshed(item).hasConflict);
}

void TestReviewBoard::sendingWritesEachLearnersFeedback()
{
    auto const board = opened();
    QList<ReviewItem> const items = board->byCase(0, 0);
    QVERIFY(board->saveReview(items.at(0), Verdict::Passed, QStringLiteral("Марии")).ok());
    QVERIFY(board->saveReview(items.at(1), Verdict::NotPassed, QStringLiteral("Петру")).ok());
    QCOMPARE(board->unsentCount(), 2);
    // The spy is connected before the sending starts, so the signal cannot be missed.
    QSignalSpy finished(board.get(), &ReviewBoard::sendingFinished);

    QVERIFY(board->startSending());
    QVERIFY(board->isSending());
    // A second start is refused while the first is still running.
    QVERIFY(!board->startSending());
    // Runs the event loop until the signal arrives; false after 30 seconds without it.
    QVERIFY(finished.wait(30000));

    QVERIFY(!board->isSending());
    // The first emission's first argument, which the spy keeps as a QVariant.
    ReviewSending const sending = finished.first().first().value<ReviewSending>();
    // One delivery for each learner with a review, and each of the two has one.
    QCOMPARE(sending.deliveries.size(), 2);
    QCOMPARE(board->unsentCount(), 0);
    QVERIFY(board->refreshed(items.at(0)).sent);
    // Read from the learner's side, through the solution, to check that the feedback arrived and
    // that Пётр gets his own comment and nobody else's.
    QList<FeedbackEntry> const ofPetr = shownFeedback(m_petr, readFeedbackFor(m_petr).feedback);
    QCOMPARE(ofPetr.size(), 1);
    QCOMPARE(ofPetr.first().comment, QStringLiteral("Петру"));
    QCOMPARE(ofPetr.first().verdict, Verdict::NotPassed);
}

void TestReviewBoard::settingsWithoutSectionsFolderDoNotOpen()
{
    // The solutions folder is still named, so the missing sections folder is what stops the
    // opening.
    QVERIFY(writeFile(m_training->settingsPath(), "{\"solutionsPath\": \"shared/solutions\"}"));
    // Built directly and not through opened(), because the test needs the failure's text and not a
    // warning in the log.
    ReviewBoard board;
    QString problem;

    QVERIFY(!board.open(m_training->settingsPath(), problem));
    QVERIFY2(problem.startsWith(QStringLiteral("В файле настроек")), qPrintable(problem));
}

// Each character that Windows does not allow in a file name becomes one underscore, and spaces
// stay: "1/2:" turns into "1_2_".
void TestReviewBoard::proposedPdfNameIsOneWindowsTakes_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("sectionName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a learner and a section of plain names")
        << maria << QStringLiteral("Конфликты") << QStringLiteral("Иванова Мария — Конфликты — отзыв.pdf");
    QTest::newRow("a section named with a slash, a colon and quotes")
        << maria << QStringLiteral("Тема 1/2: \"ссоры\"")
        << QStringLiteral("Иванова Мария — Тема 1_2_ _ссоры_ — отзыв.pdf");
    QTest::newRow("a learner named with a question mark and a star") << QStringLiteral(
        "Кто? *") << QStringLiteral("Конфликты") << QStringLiteral("Кто_ _ — Конфликты — отзыв.pdf");
    // A line break is a control character and is replaced in the same way.
    QTest::newRow("a section name with a line break")
        << maria << QStringLiteral("Раздел\nвторой")
        << QStringLiteral("Иванова Мария — Раздел_второй — отзыв.pdf");
}

void TestReviewBoard::proposedPdfNameIsOneWindowsTakes()
{
    QFETCH(QString, userName);
    QFETCH(QString, sectionName);
    QFETCH(QString, expected);
    QString const name = ReviewPdf::proposedFileName(userName, sectionName);
    QCOMPARE(name, expected);
    // The expected text alone would not show that the name is acceptable, so the program's own
    // check of names is asked too.
    QVERIFY(isPlainFolderName(name));
}

void TestReviewBoard::longPdfNameIsCutToFit()
{
    // The section's name alone is 300 letters, more than a file name may have, so something has to
    // be cut.
    QString const name = ReviewPdf::proposedFileName(maria, QString(300, QChar(u'я')));
    QVERIFY(isPlainFolderName(name));
    QVERIFY(name.startsWith(maria));
    // The cut falls on the section's name: the learner's name and the ending stay whole, and a
    // letter of the section still stands right before the dash.
    QVERIFY(name.endsWith(QStringLiteral("я — отзыв.pdf")));
}

QTEST_MAIN(TestReviewBoard)
#include "tst_reviewboard.moc"
