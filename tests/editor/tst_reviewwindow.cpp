/*
 * Drives the organiser's review window through its widgets, found by object name, against a
 * training that is built on disk for each test. Most checks look twice: at what the window shows,
 * and at what a freshly read store, feedback file or PDF holds afterwards. Message boxes and file
 * dialogs stop the code that opens them, so a test queues each answer in m_answerer before the
 * click or close that raises the box. Sending and reading answers go on after the click has
 * returned, so tests wait for them to end before they compare. The window keeps its own picture of
 * the store, which the conflict tests use by saving through a second store behind its back.
 */
#include "editorfixture.h"
#include "editorwindow.h"
#include "reviewdriver.h"
#include "reviewfixture.h"
#include "reviewwindow.h"

#include "feedback.h"
#include "lockfile.h"
#include "loopwatch.h"
#include "modalanswerer.h"
#include "reviewstore.h"
#include "testfiles.h"
#include "typetext.h"

#include <QApplication>
#include <QAtomicInt>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

// The surnames are in alphabetical order, which is the order the window is expected to list them
// in: rows 0, 1 and 2.
QString const maria = QStringLiteral("Иванова Мария");
QString const petr = QStringLiteral("Петров Пётр");
QString const semen = QStringLiteral("Сидоров Семён");
// The organiser whose name the test windows are opened under; the next name signs reviews that
// come from somebody else.
QString const anna = QStringLiteral("Наставник Анна");
QString const boris = QStringLiteral("Наставник Борис");

using namespace ReviewDrive;

// The text of the PDF at `path` as pdftotext reads it, runs of white space made one.
QString pdfText(QString const& path)
{
    // Gives an empty string on failure, so a caller looking for a phrase finds nothing and its
    // check fails.
    QProcess process;
    // The last "-" sends the text to standard output instead of a file, and the forced UTF-8
    // matches the decoding below, without which the Cyrillic phrases could not be found.
    process.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
    // False also when the tool could not be started, so a missing program ends here as well as a
    // slow one or one that reports an error.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    // A sentence wrapped over two lines in the PDF comes back with a line break inside; made into
    // one space, it matches the phrase the test looks for.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so one row's reviews
// cannot be seen by the next.
class TestReviewWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void organiserReviewsThreeLearnersAndEachGetsOnlyTheirOwnFeedback();
    void commentBankOffersAnEarlierComment();
    void secondOrganisersSaveIsShownAsAConflictToSettle();
    void savingOnTheWayToAnotherAnswerStaysOnAConflict();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void viewByLearnerShowsTheLearnersAnswers();
    void unsavedCommentIsAskedAboutBeforeMovingOn_data();
    void unsavedCommentIsAskedAboutBeforeMovingOn();
    void closingWithAnUnsavedCommentAsks();
    void sendNamesTheLearnerWhoDidNotGetIt();
    void foldersOfArchivesAndOfAnotherStoreAreTakenIn();
    void feedbackPdfHoldsTheLearnersCurrentReviewsUnderTheirAnswers();
    void saveWaitingForTheStoreLockLeavesTheWindowLive();
    void windowFitsASmallScreen();
    void editorMenuOpensTheWindowOnTheChosenSettings();

private:
    // The review window on the training, shown and active.
    std::unique_ptr<ReviewWindow> openWindow();
    // Answers the next folder dialog by typing `folder` into its name field, as an organiser would.
    void chooseFolder(QString const& folder);

    // Replaced in init() for each test, so paths taken from it hold for one test only.
    std::unique_ptr<ReviewTraining> m_training;
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Kept so that a test can add further learners' answers to the same section.
    Section m_section;
    // The solutions of maria, petr and semen in that order, so for the first case the index here
    // equals the row in the window's list.
    QList<Solution> m_solutions;
};

// Lays out the data that the expected lists rely on. The first case is answered by all three
// learners, the second by maria, while semen has only a draft for it; maria and petr are in one
// group and semen is in the other.
void TestReviewWindow::init()
{
    m_training = std::make_unique<ReviewTraining>();
    m_answerer = std::make_unique<ModalAnswerer>();
    m_training->writeGroups(
        { { QStringLiteral("9 А"), { maria, petr } }, { QStringLiteral("9 Б"), { semen } } });
    // Two cases, addressed below by their place: answer 0 belongs to the first title, answer 1 to
    // the second.
    m_section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    // The test object lives through all the tests, so the previous test's solutions have to be
    // dropped or the indices would shift.
    m_solutions.clear();
    QString const shared = m_training->sharedPath();
    m_solutions.append(m_training->addSolution(shared, maria, m_section,
        { { 0, QStringLiteral("Мария: поговорить с обоими.") },
            { 1, QStringLiteral("Мария: не замечать.") } }));
    m_solutions.append(m_training->addSolution(
        shared, petr, m_section, { { 0, QStringLiteral("Пётр: позвать родителей.") } }));
    // The false marks the second answer as not entered; the view by learner must leave it out.
    m_solutions.append(m_training->addSolution(shared, semen, m_section,
        { { 0, QStringLiteral("Семён: разобрать на классном часе.") },
            { 1, QStringLiteral("Черновик"), false } }));
}

// A queued answer that is still pending means that a box the test expected never came up, which is
// a failure even if the test's own checks passed.
void TestReviewWindow::cleanup()
{
    QCOMPARE(m_answerer->pending(), 0);
    m_answerer.reset();
    m_training.reset();
}

// This member hides the free function of the same name, so the call inside has to be qualified.
std::unique_ptr<ReviewWindow> TestReviewWindow::openWindow()
{
    return ReviewDrive::openWindow(m_training->settingsPath(), anna);
}

// Only registers what to do: it must be called before the click that opens the dialog, and it
// serves one dialog.
void TestReviewWindow::chooseFolder(QString const& folder)
{
    // The folder is captured by value because the handler runs after this function has returned.
    m_answerer->handleDialog([folder](QWidget* dialog) {
        auto* const fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog != nullptr);
        // This is the object name inside Qt's own dialog; a native dialog of the platform would
        // have no such child.
        auto* const nameEdit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameEdit == nullptr) {
            // The dialog is closed first because QFAIL returns from the handler at once and would
            // leave the dialog's loop running.
            fileDialog->reject();
            QFAIL("the folder dialog has no name field");
        }
        nameEdit->setText(folder);
        // QFileDialog::accept, reached through the public slot of its base.
        static_cast<QDialog*>(fileDialog)->accept();
        // A dialog still open would wait for ever.
        bool const closed = !fileDialog->isVisible();
        if (!closed)
            fileDialog->reject();
        // Checked only after the dialog has been rejected, since a failing QVERIFY leaves the
        // handler at this point.
        QVERIFY(closed);
    });
}

// The whole path: review three answers, send, then read each learner's feedback file back. The
// comments, verdict buttons and expected verdicts are parallel lists, one place for each learner.
void TestReviewWindow::organiserReviewsThreeLearnersAndEachGetsOnlyTheirOwnFeedback()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(shownNames(*window), (QStringList { maria, petr, semen }));
    QVERIFY(child<QTextBrowser>(window.get(), "caseView")
                ->toPlainText()
                .contains(QStringLiteral("Наставник: Ссора")));
    QCOMPARE(child<QPlainTextEdit>(window.get(), "answerView")->toPlainText(),
        QStringLiteral("Мария: поговорить с обоими."));
    QVERIFY(child<QPlainTextEdit>(window.get(), "answerView")->isReadOnly());
    QStringList const comments { QStringLiteral("Марии: хорошо."), QStringLiteral("Петру: подробнее."),
        QStringLiteral("Семёну: верно.") };
    char const* const verdicts[] = { "verdictPassedRadio", "verdictNotPassedRadio", "verdictNoneRadio" };

    for (int i = 0; i < 3; ++i) {
        // Saving a review moves the window to the next answer, so the loop never changes the row
        // itself; a save that did not move on would fail here in the next round.
        QCOMPARE(currentRow(window.get()), i);
        reviewShown(window.get(), verdicts[i], comments.at(i));
    }
    // After the third save there is no further answer, so the row stays at 2 and the status line
    // says so.
    QCOMPARE(currentRow(window.get()), 2);
    QVERIFY(child<QLabel>(window.get(), "statusLabel")->text().contains(QStringLiteral("последний ответ")));
    m_answerer->answer(QMessageBox::Ok);
    Drive::click(window.get(), "sendButton");
    // The sending ends after the click has returned, and its box comes up later still; both
    // conditions are needed before the box may be read.
    QTRY_VERIFY_WITH_TIMEOUT(!window->board().isSending() && m_answerer->pending() == 0, 30000);

    QCOMPARE(m_answerer->boxes().last().icon, QMessageBox::Information);
    QCOMPARE(m_answerer->boxes().last().text, QStringLiteral("Отзывы отправлены: 3."));
    Verdict const expected[] = { Verdict::Passed, Verdict::NotPassed, Verdict::None };
    for (int i = 0; i < 3; ++i) {
        Solution const& solution = m_solutions.at(i);
        FeedbackRead const read = readFeedbackFor(solution);
        QCOMPARE(read.state, FeedbackRead::Read);
        // Narrows the feedback to what is to be shown for this solution; one entry is expected,
        // since one answer was reviewed for each learner.
        QList<FeedbackEntry> const shown = shownFeedback(solution, read.feedback);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().comment, comments.at(i));
        QCOMPARE(shown.first().verdict, expected[i]);
        QCOMPARE(shown.first().reviewerName, anna);
        // The raw file is searched rather than the parsed entries, so another learner's comment
        // would be noticed anywhere in it. For i = 1 the file must hold comment 1 and neither 0
        // nor 2.
        QString const bytes = QString::fromUtf8(fileBytes(read.feedback.filePath()));
        for (int other = 0; other < 3; ++other)
            QCOMPARE(bytes.contains(comments.at(other)), other == i);
    }
    QVERIFY(window->shownItems().first().sent);
}

// A comment saved for one learner can be found in the bank and put into the review of the next.
void TestReviewWindow::commentBankOffersAnEarlierComment()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    QString const earlier = QStringLiteral("Опишите шаги подробнее.");
    reviewShown(window.get(), "verdictNotPassedRadio", earlier);
    auto* const bank = child<QListWidget>(window.get(), "bankList");
    auto* const search = child<QLineEdit>(window.get(), "bankSearchEdit");

    // Typed in capitals while the comment has "шаги" in small letters: the search has to ignore
    // case for Cyrillic too.
    typeText(search, QStringLiteral("ШАГИ"));
    QCOMPARE(bank->count(), 1);
    QCOMPARE(bank->item(0)->text(), earlier);
    bank->setCurrentRow(0);
    Drive::click(window.get(), "insertCommentButton");

    // The first save had already moved on to row 1, so the inserted comment lands in the second
    // learner's empty review.
    QCOMPARE(currentRow(window.get()), 1);
    QCOMPARE(commentShown(window.get()), earlier);
    typeText(search, QStringLiteral(" нет такого"));
    QCOMPARE(bank->count(), 0);
}

// Another organiser's review of the same answer is saved after this window has opened, so the
// window's own save meets a version it has not seen.
void TestReviewWindow::secondOrganisersSaveIsShownAsAConflictToSettle()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    // The learner, the section and the answer together name a review; using the shown item's own
    // values makes both organisers write about the same one.
    ReviewItem const item = window->shownItems().first();
    auto const boriss = storeIn(m_training->storeFolder());
    boriss->setReview(
        item.userName, item.sectionId, item.answer, Verdict::Passed, QStringLiteral("Борис: зачтено"), boris);
    QVERIFY(boriss->save().ok());
    // Queued before the review is saved, because the save itself brings up the conflict box and
    // would otherwise stand still in it.
    m_answerer->answer(QMessageBox::Ok);

    reviewShown(window.get(), "verdictNotPassedRadio", QStringLiteral("Анна: не зачтено"));

    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY2(m_answerer->boxes().last().text.startsWith(
                 QStringLiteral("Пока вы писали, другой наставник (Наставник Борис) изменил отзыв")),
        qPrintable(m_answerer->boxes().last().text));
    // The organiser stays on the answer to look.
    QCOMPARE(currentRow(window.get()), 0);
    // The first version is the one already in the store, the second is the one just written in
    // this window.
    QVERIFY(child<QGroupBox>(window.get(), "conflictBox")->isVisible());
    QVERIFY(child<QPlainTextEdit>(window.get(), "firstVersionView")
                ->toPlainText()
                .contains(QStringLiteral("Борис: зачтено")));
    QVERIFY(child<QPlainTextEdit>(window.get(), "secondVersionView")
                ->toPlainText()
                .contains(QStringLiteral("Анна: не зачтено")));
    QVERIFY(child<QListWidget>(window.get(), "answerList")
                ->item(0)
                ->text()
                .contains(QStringLiteral("два варианта")));

    Drive::click(window.get(), "keepSecondButton");

    QVERIFY(!child<QGroupBox>(window.get(), "conflictBox")->isVisible());
    QCOMPARE(commentShown(window.get()), QStringLiteral("Анна: не зачтено"));
    QVERIFY(child<QRadioButton>(window.get(), "verdictNotPassedRadio")->isChecked());
    // The store is read again from disk, so this shows that the choice was saved and not merely
    // displayed.
    auto const after = storeIn(m_training->storeFolder());
    QVERIFY(after->conflicts().isEmpty());
    QCOMPARE(after->find(item.userName, item.sectionId, item.answer)->review.comment,
        QStringLiteral("Анна: не зачтено"));
}

// The same conflict, met when the save is started by the question about an unsaved comment.
void TestReviewWindow::savingOnTheWayToAnotherAnswerStaysOnAConflict()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    ReviewItem const item = window->shownItems().first();
    auto const boriss = storeIn(m_training->storeFolder());
    boriss->setReview(
        item.userName, item.sectionId, item.answer, Verdict::Passed, QStringLiteral("Борис"), boris);
    QVERIFY(boriss->save().ok());
    typeText(child<QPlainTextEdit>(window.get(), "commentEdit"), QStringLiteral("Анна"));
    // The answers are used in the order the boxes come: Save for the question about the comment,
    // then Ok for the conflict that this save runs into.
    m_answerer->answer(QMessageBox::Save);
    m_answerer->answer(QMessageBox::Ok);

    Drive::click(window.get(), "nextButton");

    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY(m_answerer->boxes().last().text.startsWith(QStringLiteral("Пока вы писали")));
    // The save did not settle the review, so the move to the next answer is given up and the row
    // stays at 0.
    QCOMPARE(currentRow(window.get()), 0);
    QVERIFY(child<QGroupBox>(window.get(), "conflictBox")->isVisible());
    QCOMPARE(child<QPlainTextEdit>(window.get(), "secondVersionView")->toPlainText(), QStringLiteral("Анна"));
}

// The expected names assume the state the test sets up first: maria passed, petr not passed, semen
// without a review.
void TestReviewWindow::filtersNarrowTheList_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("notReviewed");
    QTest::addColumn<bool>("notPassed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all groups show every learner")
        << QString() << false << false << QStringList { maria, petr, semen };
    QTest::newRow("a group shows its own learners")
        << QStringLiteral("9 Б") << false << false << QStringList { semen };
    QTest::newRow("not yet reviewed leaves out the reviewed answers")
        << QString() << true << false << QStringList { semen };
    QTest::newRow("not passed shows the answer judged so")
        << QString() << false << true << QStringList { petr };
    // The group leaves maria and petr, and of those two only petr was judged not passed.
    QTest::newRow("a group and not passed together")
        << QStringLiteral("9 А") << false << true << QStringList { petr };
}

// The two reviews are saved while no filter is on, since a filter could already change which
// answer comes next.
void TestReviewWindow::filtersNarrowTheList()
{
    QFETCH(QString, group);
    QFETCH(bool, notReviewed);
    QFETCH(bool, notPassed);
    QFETCH(QStringList, shown);
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Да."));
    reviewShown(window.get(), "verdictNotPassedRadio", QStringLiteral("Нет."));

    auto* const groups = child<QComboBox>(window.get(), "groupCombo");
    // An empty group name leaves the box at its first state, which shows all the groups.
    if (!group.isEmpty())
        groups->setCurrentIndex(groups->findText(group));
    if (notReviewed)
        QTest::mouseClick(child<QCheckBox>(window.get(), "notReviewedCheck"), Qt::LeftButton);
    if (notPassed)
        QTest::mouseClick(child<QCheckBox>(window.get(), "notPassedCheck"), Qt::LeftButton);

    QCOMPARE(shownNames(*window), shown);
    // Compares the visible list as well as the window's items, so the two cannot drift apart
    // unnoticed.
    QCOMPARE(child<QListWidget>(window.get(), "answerList")->count(), shown.size());
}

// Turns the list round: one learner's answers to all the cases instead of one case's answers from
// all the learners.
void TestReviewWindow::viewByLearnerShowsTheLearnersAnswers()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);

    QTest::mouseClick(child<QRadioButton>(window.get(), "byLearnerRadio"), Qt::LeftButton);
    // The learner's other answers may still have to be read from the folder, so nothing is
    // compared until that is done.
    QVERIFY(waitUntilRead(window.get()));

    QVERIFY(child<QComboBox>(window.get(), "learnerCombo")->isVisible());
    QVERIFY(!child<QComboBox>(window.get(), "caseCombo")->isVisible());
    QCOMPARE(child<QComboBox>(window.get(), "learnerCombo")->currentText(), maria);
    QCOMPARE(window->shownItems().size(), 2);
    auto* const list = child<QListWidget>(window.get(), "answerList");
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Ссора")));
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("Насмешка")));
    // Moving to the second row has to change both the answer and the case beside it, since here
    // each row is another case.
    list->setCurrentRow(1);
    QCOMPARE(child<QPlainTextEdit>(window.get(), "answerView")->toPlainText(),
        QStringLiteral("Мария: не замечать."));
    QVERIFY(child<QTextBrowser>(window.get(), "caseView")
                ->toPlainText()
                .contains(QStringLiteral("Вопрос: Насмешка")));
    child<QComboBox>(window.get(), "learnerCombo")->setCurrentText(semen);
    QVERIFY(waitUntilRead(window.get()));
    // Семён's second answer is a draft: only the entered one is there to review.
    QCOMPARE(window->shownItems().size(), 1);
    QCOMPARE(window->shownItems().first().caseIndex, 0);
}

// An empty "stored" means that the store must hold no review of the answer. The buttons are passed
// as int to fit the column's type.
void TestReviewWindow::unsavedCommentIsAskedAboutBeforeMovingOn_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cancel keeps the answer and the comment being written")
        << int(QMessageBox::Cancel) << 0 << QString();
    QTest::newRow("discard moves on and drops the comment") << int(QMessageBox::Discard) << 1 << QString();
    QTest::newRow("save keeps the comment and moves on")
        << int(QMessageBox::Save) << 1 << QStringLiteral("Набросок");
}

void TestReviewWindow::unsavedCommentIsAskedAboutBeforeMovingOn()
{
    QFETCH(int, button);
    QFETCH(int, rowAfter);
    QFETCH(QString, stored);
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    ReviewItem const first = window->shownItems().first();
    // The comment is typed but not saved, which is what makes the next button ask.
    typeText(child<QPlainTextEdit>(window.get(), "commentEdit"), QStringLiteral("Набросок"));
    m_answerer->answer(QMessageBox::StandardButton(button));

    Drive::click(window.get(), "nextButton");

    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(m_answerer->boxes().last().title, QStringLiteral("Несохранённый отзыв"));
    QCOMPARE(m_answerer->boxes().last().icon, QMessageBox::Question);
    QCOMPARE(currentRow(window.get()), rowAfter);
    // Only Cancel leaves the row at 0, and then the text being written must still be there.
    if (rowAfter == 0)
        QCOMPARE(commentShown(window.get()), QStringLiteral("Набросок"));
    // Read from disk again; after Cancel and Discard there is no entry, so find() gives null and
    // the comparison uses an empty string.
    auto const store = storeIn(m_training->storeFolder());
    ReviewEntry const* const entry = store->find(first.userName, first.sectionId, first.answer);
    QCOMPARE(entry == nullptr ? QString() : entry->review.comment, stored);
}

// Cancel refuses the close and leaves the window open; Discard lets it through. The same unsaved
// comment is asked about both times.
void TestReviewWindow::closingWithAnUnsavedCommentAsks()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    typeText(child<QPlainTextEdit>(window.get(), "commentEdit"), QStringLiteral("Набросок"));

    m_answerer->answer(QMessageBox::Cancel);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    m_answerer->answer(QMessageBox::Discard);
    QVERIFY(window->close());

    // Exactly one question for each attempt to close.
    QCOMPARE(m_answerer->boxes().size(), 2);
    // Nothing was saved, so not even the store's file may have been created.
    QVERIFY(!QFileInfo::exists(ReviewStore(m_training->storeFolder()).filePath()));
}

// One learner's failure must not keep the others from getting their feedback, and the summary has
// to name who was left out and for which section.
void TestReviewWindow::sendNamesTheLearnerWhoDidNotGetIt()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Марии."));
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Петру."));
    // Removed only after both reviews are saved, so the saves succeed and the sending is the step
    // that fails, for this learner alone.
    QVERIFY(QDir(m_training->sharedPath() + QLatin1Char('/') + petr).removeRecursively());
    m_answerer->answer(QMessageBox::Ok);

    Drive::click(window.get(), "sendButton");
    QTRY_VERIFY_WITH_TIMEOUT(!window->board().isSending() && m_answerer->pending() == 0, 30000);

    AnsweredBox const& box = m_answerer->boxes().last();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith(QStringLiteral("Отправлено: 1, не отправлено: 1.")), qPrintable(box.text));
    QVERIFY2(
        box.text.contains(QStringLiteral("• Петров Пётр, раздел «Конфликты»: папки ученика в общей папке")),
        qPrintable(box.text));
    QCOMPARE(readFeedbackFor(m_solutions.at(0)).state, FeedbackRead::Read);
    // The review that did not go out stays counted as changed since the last sending, so it can be
    // sent again.
    QVERIFY(child<QLabel>(window.get(), "statusLabel")
                ->text()
                .contains(QStringLiteral("Не отправлено изменённых отзывов: 1")));
}

// Takes in two folders from outside the settings: one with a further learner's answers, and one
// with a store whose review then appears in the window.
void TestReviewWindow::foldersOfArchivesAndOfAnotherStoreAreTakenIn()
{
    QString const collected = m_training->filePath(QStringLiteral("collected"));
    QString const olga = QStringLiteral("Орлова Ольга");
    m_training->addSolution(collected, olga, m_section, { { 0, QStringLiteral("Ольга: из архива.") } });
    QString const otherStore = m_training->filePath(QStringLiteral("Другие отзывы"));
    QVERIFY(QDir().mkpath(otherStore));
    ReviewStore other(otherStore);
    // A window opened just to copy out the first item's keys; it is destroyed at the end of this
    // statement, before the window under test is opened.
    ReviewItem const first = ReviewDrive::openWindow(m_training->settingsPath(), anna)->shownItems().first();
    other.setReview(first.userName, first.sectionId, first.answer, Verdict::Passed,
        QStringLiteral("Из другого хранилища"), boris);
    QVERIFY(other.save().ok());
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    chooseFolder(collected);
    Drive::click(window.get(), "collectedButton");
    // Each folder is read on a thread of its own; the window takes nothing else meanwhile.
    QVERIFY(window->isLoading());
    // The second folder may be chosen only after the first has been read.
    QTRY_VERIFY(!window->isLoading());
    chooseFolder(otherStore);
    Drive::click(window.get(), "storeButton");
    QTRY_VERIFY(!window->isLoading());

    QCOMPARE(m_answerer->pending(), 0);
    // The added learner is sorted in among the others by surname, not put at the end.
    QCOMPARE(shownNames(*window), (QStringList { maria, olga, petr, semen }));
    // The other store's review is filed under the same learner, section and answer as the first
    // row, so it shows up there.
    QCOMPARE(commentShown(window.get()), QStringLiteral("Из другого хранилища"));
    QVERIFY(child<QLabel>(window.get(), "storeLabel")->text().endsWith(QDir::toNativeSeparators(otherStore)));
}

// A learner who hands in archives gets the feedback as a PDF: their answers with the reviews that
// are about the answers as they lie, and nothing of another learner's.
void TestReviewWindow::feedbackPdfHoldsTheLearnersCurrentReviewsUnderTheirAnswers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the PDF cannot be read back");
    QString const collected = m_training->filePath(QStringLiteral("collected"));
    QString const olga = QStringLiteral("Орлова Ольга");
    // Both answers are entered: one keeps its review, the other is rewritten later in the test.
    Solution const handedIn = m_training->addSolution(collected, olga, m_section,
        { { 0, QStringLiteral("Ольга: из архива.") }, { 1, QStringLiteral("Ольга: первый текст.") } });
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    chooseFolder(collected);
    Drive::click(window.get(), "collectedButton");
    // Waits for the fourth name, which appears only once the collected folder has been read.
    QTRY_COMPARE(shownNames(*window), (QStringList { maria, olga, petr, semen }));
    // Ctrl+Return reaches the window's shortcut only when it is the active one again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The first save is for maria in row 0 and moves on, so the second goes to olga in row 1.
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Марии: хорошо."));
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Ольге: верно."));
    child<QComboBox>(window.get(), "caseCombo")->setCurrentIndex(1);
    QVERIFY(waitUntilRead(window.get()));
    // For the second case petr has no answer and semen only a draft, so two names are left and
    // olga is again row 1.
    QCOMPARE(shownNames(*window), (QStringList { maria, olga }));
    child<QListWidget>(window.get(), "answerList")->setCurrentRow(1);
    reviewShown(window.get(), "verdictNotPassedRadio", QStringLiteral("Отзыв на первый текст."));
    // Hers is the last answer in the list, so the window stays on it and the PDF button acts on
    // her.
    QCOMPARE(currentRow(window.get()), 1);
    // The learner changed the answer after it was reviewed: that review is about another text.
    Answer const second = handedIn.answer(m_section.cases.at(1));
    // Overwrites the document on disk behind the window's back; the review saved above no longer
    // fits the text.
    writeFile(handedIn.dir().absoluteFilePath(second.fileName),
        paragraphDocument(QStringLiteral("Ольга: второй текст.")));
    QString const chosen = m_training->filePath(QStringLiteral("ольга.pdf"));
    ShownFileDialog shown;
    m_answerer->chooseFile(chosen, &shown);

    Drive::click(window.get(), "pdfButton");

    QTRY_COMPARE(m_answerer->pending(), 0);
    // value(0) gives an empty string if no name was proposed, so the comparison fails without
    // reading past the end.
    QCOMPARE(QFileInfo(shown.proposed.value(0)).fileName(),
        QStringLiteral("Орлова Ольга — Конфликты — отзыв.pdf"));
    QString const text = pdfText(chosen);
    int const answer = text.indexOf(QStringLiteral("Ольга: из архива."));
    int const comment = text.indexOf(QStringLiteral("Ольге: верно."));
    int const mentor = text.indexOf(QStringLiteral("Наставник: Ссора"));
    // The order in the document is her answer, then the review of it, then the mentor's text. An
    // index of -1 means a phrase is missing, and the message shows the whole text.
    QVERIFY2(answer >= 0 && answer < comment && comment < mentor, qPrintable(text));
    // The PDF holds the text as it is on disk now, not as it was when the window read it, and
    // leaves out the review of the earlier text.
    QVERIFY(text.contains(QStringLiteral("Ольга: второй текст.")));
    QVERIFY(!text.contains(QStringLiteral("Отзыв на первый текст.")));
    QVERIFY(!text.contains(QStringLiteral("Марии")));
}

// Another organiser holds the store's lock: the save waits for it off the window's thread, the
// window goes on painting, and a close asked for meanwhile comes once the save has ended.
void TestReviewWindow::saveWaitingForTheStoreLockLeavesTheWindowLive()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    QString const lock = ReviewStore(m_training->storeFolder()).lockFilePath();
    // Nothing has been saved yet, so the store's folder may not exist, and the lock file needs it.
    QVERIFY(QDir().mkpath(m_training->storeFolder()));
    QVERIFY(writeFile(lock, "{another organiser} other-computer"));
    // Long enough that the lock is neither given up on nor judged stale while the test looks.
    LockFile::setTimes(60000, 60000);
    // Atomic because the observer is called where the save waits, off the window's thread, while
    // the timer reads it on the window's thread.
    QAtomicInt waitedForLock;
    LockFile::setWaitObserver([&waitedForLock]() { waitedForLock.storeRelease(1); });
    QTest::mouseClick(child<QRadioButton>(window.get(), "verdictPassedRadio"), Qt::LeftButton);
    child<QPlainTextEdit>(window.get(), "commentEdit")->setPlainText(QStringLiteral("Марии: хорошо."));
    // Begun before the save, so a stall of the window's loop at any moment of the waiting counts.
    LoopWatch watch;
    QString statusWhileWaiting;
    // These starting values fail the checks below, so a timer that never got to look cannot pass
    // for a live window.
    qint64 gapWhileWaiting = -1;
    bool closedWhileWaiting = true;
    // Runs in the window's loop while the save waits, if that loop runs at all.
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&]() {
        if (waitedForLock.loadAcquire() == 0)
            return;
        // One look is enough, and it must not run again once the lock has been removed.
        look.stop();
        statusWhileWaiting = child<QLabel>(window.get(), "statusLabel")->text();
        gapWhileWaiting = watch.longestGapMs();
        closedWhileWaiting = window->close();
        // Comes last: removing the lock lets the save go on, and the values above have to be taken
        // while it is still waiting.
        QFile::remove(lock);
    });
    look.start();

    // Comes back only when the save has ended, with the window's loop running meanwhile, so the
    // timer has to be started before this click.
    Drive::click(window.get(), "saveButton");

    // The observer and the times outlive this test, and the observer refers to a local variable;
    // both are replaced before the first check, because a failing check returns at once.
    LockFile::setWaitObserver(nullptr);
    LockFile::setTimes(6000, 5000);
    QCOMPARE(statusWhileWaiting, QStringLiteral("Отзыв сохраняется…"));
    QVERIFY2(gapWhileWaiting >= 0 && gapWhileWaiting < 1500, qPrintable(QString::number(gapWhileWaiting)));
    // The close is refused while the save waits, but it is remembered: the last check sees the
    // window close without being asked again.
    QVERIFY(!closedWhileWaiting);
    QCOMPARE(storeIn(m_training->storeFolder())->entries().size(), 1);
    QTRY_VERIFY(!window->isVisible());
}

void TestReviewWindow::windowFitsASmallScreen()
{
    auto const window = openWindow();
    QVERIFY(window != nullptr);
    // A 1366 × 768 screen less a task bar and a title bar.
    QSize const room(1366, 768 - 40 - 32);

    // The room is 1366 × 696. The minimum size hint tells whether the layout could shrink to fit
    // at all; the check after it tells whether the window really opens that small.
    QVERIFY2(window->minimumSizeHint().width() <= room.width()
            && window->minimumSizeHint().height() <= room.height(),
        qPrintable(QStringLiteral("%1 × %2")
                       .arg(window->minimumSizeHint().width())
                       .arg(window->minimumSizeHint().height())));
    QVERIFY(window->width() <= room.width() && window->height() <= room.height());
}

// Opens the review window from the editor's menu, the way an organiser gets to it, instead of
// creating it directly.
void TestReviewWindow::editorMenuOpensTheWindowOnTheChosenSettings()
{
    EditorWindow editor;
    editor.show();
    // Queued first, because the menu action opens a file dialog and does not go on until it is
    // answered.
    Drive::answerFileDialog(*m_answerer, m_training->settingsPath());

    Drive::trigger(&editor, "reviewAction");

    // The action hands nothing back, so the new window is looked for among the application's
    // visible top-level windows.
    ReviewWindow* opened = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ReviewWindow*>(widget); window != nullptr && window->isVisible())
            opened = window;
    QVERIFY(opened != nullptr);
    QVERIFY(opened->windowTitle().contains(QDir::toNativeSeparators(m_training->path())));
    QTRY_COMPARE(shownNames(*opened), (QStringList { maria, petr, semen }));
    // Turns null when the window is destroyed. Nothing here owns the window, so closing it has to
    // delete it, and as that may happen later from the event loop, the test waits.
    QPointer<ReviewWindow> const guard(opened);
    QVERIFY(opened->close());
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestReviewWindow)
#include "tst_reviewwindow.moc"
