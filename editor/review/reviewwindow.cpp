/*
 * Shows learners' answers by case or by learner, and lets a mentor give them a verdict and
 * comment, settle conflicts, send the reviews and write a PDF. The board holds the data; m_items
 * is the filtered copy on screen and m_row the index of the answer in the editor, -1 for none.
 * Long reads are started on the board, lock the window through showLoading and end in showLoaded,
 * which refills the widgets down to the shown answer. Moves away from an answer first pass
 * settleUnsavedReview, and m_filling mutes the handlers of widgets that the code itself is
 * changing.
 */
#include "reviewwindow.h"
#include "ui_reviewwindow.h"

#include "desktophelpers.h"
#include "htmlfile.h"
#include "reviewpdf.h"
#include "reviewtexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QListWidgetItem>
#include <QTextCursor>
#include <QTimer>

namespace {

// For display only: paths handed to the board or to file functions keep Qt's forward slashes.
QString native(QString const& path)
{
    return QDir::toNativeSeparators(path);
}

// Groups "A" and "B" give "A, B"; a learner in none gets the text for no group rather than an
// empty place in the line.
QString groupsText(ReviewItem const& item)
{
    return item.groups.isEmpty() ? ReviewTexts::noGroup() : item.groups.join(QStringLiteral(", "));
}

// A negative time means it is not known; 0 is still a valid moment, the start of the epoch. The
// stored milliseconds are shown in the local time zone.
QString enteredText(ReviewItem const& item)
{
    if (item.enteredAt < 0)
        return ReviewTexts::unknownTime();
    return QDateTime::fromMSecsSinceEpoch(item.enteredAt).toLocalTime().toString(ReviewTexts::timeFormat());
}

// The order of the tests decides the mark. A conflict hides everything else because it needs a
// choice first, and a missing review is told apart from one that has a comment but no verdict. A
// sent review with Verdict::None gives "комментарий, отправлен".
QString markOf(ReviewItem const& item)
{
    if (item.hasConflict)
        return ReviewTexts::conflictMark();
    if (!item.reviewed)
        return ReviewTexts::notReviewedMark();
    QString const verdict
        = item.verdict == Verdict::None ? ReviewTexts::commentOnlyMark() : verdictText(item.verdict);
    return item.sent ? verdict + ReviewTexts::sentMark() : verdict;
}

// A name of blanks counts as no name, but a real name is returned as it is, untrimmed.
QString caseName(Case const& c)
{
    return c.name.trimmed().isEmpty() ? ReviewTexts::unnamedCase() : c.name;
}

} // namespace

// Builds the window in its empty state; nothing is loaded until openTraining. The reviewer's name
// is put in its field before connectWidgets, so that filling it does not write the name back to
// the board.
ReviewWindow::ReviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::ReviewWindow)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/editor/appicon64.png")));
    ui->mainSplitter->setStretchFactor(1, 1);
    ui->mainSplitter->setSizes({ 300, 940 });
    // The question and the mentor's answer are what every answer is read against.
    ui->rightSplitter->setSizes({ 230, 150, 260 });
    // An action rather than the button's own shortcut, which would click only after a flash.
    auto* const saveNextAction = new QAction(this);
    // Qt tells the main Enter key from the one on the number pad, so both are listed.
    saveNextAction->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) });
    addAction(saveNextAction);
    connect(saveNextAction, &QAction::triggered, this, [this]() {
        // The action is not tied to the button's state, so it must ask for it; otherwise the keys
        // would save while no answer is shown.
        if (ui->saveNextButton->isEnabled())
            saveAndNext();
    });
    ui->conflictBox->hide();
    ui->learnerLabel->hide();
    ui->learnerCombo->hide();
    ui->reviewerEdit->setText(m_board.reviewerName());
    // A store on a slow share or another organiser's lock must not stop the window painting.
    m_board.setSavingOffThread(true);
    connectWidgets();
    // Brings the editor, buttons and conflict box to the state for no answer.
    showItem(-1);
}

ReviewWindow::~ReviewWindow()
{
    delete ui;
}

// The window is shown before loading starts, so that the loading state is visible. Nobody keeps
// the pointer: WA_DeleteOnClose frees the window when it closes, and a parent, if given, frees it
// at the latest with itself.
void ReviewWindow::askAndOpen(QWidget* parent, QString const& startFolder)
{
    QString const path = QFileDialog::getOpenFileName(
        parent, ReviewTexts::settingsTitle(), startFolder, ReviewTexts::settingsFilter());
    if (path.isEmpty())
        return;
    auto* window = new ReviewWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->openTraining(path);
}

// Called once, from the constructor. Many of these signals also fire when the code changes a
// widget, which is why the choose... handlers test m_filling or compare the new value with the
// stored one.
void ReviewWindow::connectWidgets()
{
    connect(ui->sectionCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ReviewWindow::chooseSection);
    connect(ui->caseCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &ReviewWindow::chooseCase);
    connect(ui->learnerCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ReviewWindow::chooseLearner);
    // One radio button is enough: choosing the other view unchecks this one, which toggles it as
    // well.
    connect(ui->byCaseRadio, &QRadioButton::toggled, this, &ReviewWindow::chooseView);
    connect(
        ui->groupCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &ReviewWindow::chooseFilter);
    connect(ui->notReviewedCheck, &QCheckBox::toggled, this, &ReviewWindow::chooseFilter);
    connect(ui->notPassedCheck, &QCheckBox::toggled, this, &ReviewWindow::chooseFilter);
    connect(ui->answerList, &QListWidget::currentRowChanged, this, &ReviewWindow::chooseRow);
    connect(ui->reviewerEdit, &QLineEdit::textChanged, this,
        [this](QString const& name) { m_board.setReviewerName(name.trimmed()); });
    connect(ui->saveButton, &QPushButton::clicked, this, &ReviewWindow::save);
    connect(ui->saveNextButton, &QPushButton::clicked, this, &ReviewWindow::saveAndNext);
    connect(ui->nextButton, &QPushButton::clicked, this, &ReviewWindow::next);
    connect(ui->keepFirstButton, &QPushButton::clicked, this, &ReviewWindow::keepFirst);
    connect(ui->keepSecondButton, &QPushButton::clicked, this, &ReviewWindow::keepSecond);
    connect(ui->bankSearchEdit, &QLineEdit::textChanged, this, &ReviewWindow::updateBank);
    connect(ui->bankList, &QListWidget::itemDoubleClicked, this, &ReviewWindow::insertBankComment);
    connect(ui->insertCommentButton, &QPushButton::clicked, this, &ReviewWindow::insertBankComment);
    connect(ui->storeButton, &QPushButton::clicked, this, &ReviewWindow::chooseStoreFolder);
    connect(ui->collectedButton, &QPushButton::clicked, this, &ReviewWindow::addCollectedFolder);
    connect(ui->sendButton, &QPushButton::clicked, this, &ReviewWindow::send);
    connect(ui->pdfButton, &QPushButton::clicked, this, &ReviewWindow::saveFeedbackPdf);
    connect(ui->closeButton, &QPushButton::clicked, this, &ReviewWindow::close);
    connect(&m_board, &ReviewBoard::sendingFinished, this, &ReviewWindow::showSending);
    connect(&m_board, &ReviewBoard::loadingFinished, this, &ReviewWindow::showLoaded);
}

// Returns whether the board began to read, not whether the training opened: that result comes
// later through showLoaded. The title shows the folder of the settings file until then.
bool ReviewWindow::openTraining(QString const& settingsPath)
{
    if (!m_board.startOpening(settingsPath))
        return false;
    m_loading = Loading::Training;
    setWindowTitle(ReviewTexts::windowTitleOf().arg(native(QFileInfo(settingsPath).absolutePath())));
    showLoading();
    return true;
}

// The shared folder may hang: until its answers are read, the window shows that it is loading
// and takes nothing but closing.
void ReviewWindow::showLoading()
{
    // Disabling a direct child disables all it contains. The close button and the status label
    // must therefore be direct children of the window themselves, or a disabled parent would take
    // them along.
    for (QWidget* const widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget != ui->closeButton && widget != ui->statusLabel)
            widget->setEnabled(false);
    updateStatus();
}

// Ends every kind of loading; a null `problem` means success. How much is refilled depends on what
// was loaded: a training starts from the groups and sections, a collected folder from the cases
// and learners, and a store or the documents of a view refill just the list and keep the row.
void ReviewWindow::showLoaded(QString const& problem)
{
    Loading const loaded = m_loading;
    // Cleared before anything is filled: fillList starts a read only at Loading::None, and
    // updateStatus would go on showing the loading text.
    m_loading = Loading::None;
    for (QWidget* const widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        widget->setEnabled(true);
    // The loop above also enabled the send button, which must stay off while a sending is still
    // running.
    ui->sendButton->setEnabled(!m_board.isSending());
    if (!problem.isNull()) {
        updateStatus();
        // Enabling everything undid the finer states, such as a next button that is off on the
        // last row, so showItem sets them again for the row that stayed.
        showItem(m_row);
        updateBank();
        warn(loaded == Loading::Store ? ReviewTexts::storeFolderTitle() : ReviewTexts::openTitle(), problem);
        // A training that did not open leaves nothing to review.
        if (loaded == Loading::Training)
            close();
        return;
    }
    ui->storeLabel->setText(ReviewTexts::storeLabel().arg(native(m_board.storeFolder())));
    if (loaded == Loading::Training) {
        setWindowTitle(ReviewTexts::windowTitleOf().arg(native(m_board.training().folder)));
        fillGroups();
        fillSections();
    } else if (loaded == Loading::Collected) {
        fillChoices();
    } else if (loaded == Loading::Answers) {
        fillList(m_rowAfterReading);
    } else {
        fillList(m_row);
    }
}

// While loading, the window closes without a question, as the review was settled before the
// loading began. Otherwise a changed review is settled first, and a cancelled question or a save
// that did not end in Saved::Done keeps the window open.
void ReviewWindow::closeEvent(QCloseEvent* event)
{
    // The save's frame waits below this event: the window closes once it has ended.
    if (m_board.isSaving()) {
        // closeIfAskedWhileSaving picks this up after the board's call returns.
        m_closeAfterSave = true;
        event->ignore();
        return;
    }
    if (m_loading != Loading::None || settleUnsavedReview())
        event->accept();
    else
        event->ignore();
}

// Entry 0 stands for all groups; chooseFilter relies on that position, not on the text.
void ReviewWindow::fillGroups()
{
    m_filling = true;
    ui->groupCombo->clear();
    ui->groupCombo->addItem(ReviewTexts::allGroups());
    ui->groupCombo->addItems(m_board.groupNames());
    m_filling = false;
}

void ReviewWindow::fillSections()
{
    m_filling = true;
    ui->sectionCombo->clear();
    for (Section const& section : m_board.sections())
        ui->sectionCombo->addItem(section.name);
    m_filling = false;
    // Set before the combo box is, so that a signal from setCurrentIndex finds index ==
    // m_sectionIndex and chooseSection returns. Without sections it is -1, which the later steps
    // take as nothing to show.
    m_sectionIndex = m_board.sections().isEmpty() ? -1 : 0;
    ui->sectionCombo->setCurrentIndex(m_sectionIndex);
    fillChoices();
}

// The cases of the section, or its learners, for the view shown.
void ReviewWindow::fillChoices()
{
    m_filling = true;
    ui->caseCombo->clear();
    ui->learnerCombo->clear();
    if (m_sectionIndex >= 0) {
        QList<Case> const& cases = m_board.sections().at(m_sectionIndex).cases;
        for (int i = 0; i < cases.size(); ++i)
            ui->caseCombo->addItem(ReviewTexts::caseItem().arg(i + 1).arg(caseName(cases.at(i))));
        ui->learnerCombo->addItems(m_board.learners(m_sectionIndex, m_filter.group));
    }
    // Both lists start again at their first entry, or at -1 when empty, because an index from the
    // previous section could point past the end of the new one.
    m_caseIndex = ui->caseCombo->count() > 0 ? 0 : -1;
    m_learnerIndex = ui->learnerCombo->count() > 0 ? 0 : -1;
    ui->caseCombo->setCurrentIndex(m_caseIndex);
    ui->learnerCombo->setCurrentIndex(m_learnerIndex);
    m_filling = false;
    fillList();
}

// Rebuilds m_items for the current view and filter and shows the row `selected`. It may end early
// to read documents; showLoaded then calls it again with the row kept in m_rowAfterReading.
void ReviewWindow::fillList(int selected)
{
    // Documents not read yet are read off the window's thread first; the list fills after.
    QString const learner = m_byCase ? QString() : ui->learnerCombo->currentText();
    // Without a case or learner chosen there are no documents to ask for, and the code below fills
    // an empty list or whatever the board returns for it.
    bool const viewChosen = m_byCase ? m_caseIndex >= 0 : !learner.isEmpty();
    if (m_loading == Loading::None && viewChosen
        && m_board.startReadingView(m_sectionIndex, m_caseIndex, learner)) {
        m_rowAfterReading = selected;
        m_loading = Loading::Answers;
        showLoading();
        return;
    }
    // The old index means nothing in the new list. In the view by learner, -1 also makes
    // showCaseTexts take the case of the first answer.
    m_row = -1;
    if (m_byCase)
        m_items = m_board.byCase(m_sectionIndex, m_caseIndex, m_filter);
    else
        m_items = m_board.byLearner(m_sectionIndex, ui->learnerCombo->currentText(), m_filter);
    m_filling = true;
    ui->answerList->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        ui->answerList->addItem(QString());
        updateListItem(i);
    }
    m_filling = false;
    showCaseTexts();
    // Keeps the row inside the list, which may have become shorter: 7 with five answers gives 4,
    // and -1 gives 0. An empty list gives -1.
    int const row = m_items.isEmpty() ? -1 : qBound(0, selected, m_items.size() - 1);
    // chooseRow is muted here because showItem is called directly below; it has to run even if the
    // current row did not change.
    m_filling = true;
    ui->answerList->setCurrentRow(row);
    m_filling = false;
    showItem(row);
    updateBank();
    updateStatus(m_items.isEmpty() ? ReviewTexts::noAnswers() : QString());
}

// Reads m_items as it stands, so the item must be refreshed from the board first if its mark may
// have changed. The row must exist both in m_items and in the list widget.
void ReviewWindow::updateListItem(int row)
{
    ReviewItem const& item = m_items.at(row);
    QString const who = m_byCase
        ? item.userName
        : caseName(m_board.sections().at(item.sectionIndex).cases.at(item.caseIndex));
    QString const second = m_byCase ? groupsText(item) : enteredText(item);
    QListWidgetItem* const shown = ui->answerList->item(row);
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a learner's or
    // case's name is left as text.
    shown->setText(
        ReviewTexts::listItem().arg(who, second, ReviewTexts::wordsText().arg(item.wordCount), markOf(item)));
    shown->setToolTip(shown->text());
}

// The question and the mentor's answer once above the answers in the view by case; the question
// of the answer shown in the view by learner.
void ReviewWindow::showCaseTexts()
{
    // In the view by learner each answer may belong to another case, so the case comes from the
    // row shown or, while none is, from the first answer. With no answers at all the view stays
    // empty.
    int caseIndex = m_byCase ? m_caseIndex : (m_row >= 0 ? m_items.at(m_row).caseIndex : -1);
    if (!m_byCase && m_row < 0 && !m_items.isEmpty())
        caseIndex = m_items.first().caseIndex;
    ui->caseView->clear();
    if (m_sectionIndex < 0 || caseIndex < 0)
        return;
    Section const& section = m_board.sections().at(m_sectionIndex);
    Case const& c = section.cases.at(caseIndex);
    // The name is plain text and must be escaped, while the question and the mentor's answer are
    // added as the HTML that readHTML returns.
    QString html = QStringLiteral("<h3>%1</h3>").arg(caseName(c).toHtmlEscaped());
    html += QStringLiteral("<h4>%1</h4>").arg(ReviewTexts::questionHeading());
    html += readHTML(section.dir(), c.questionFileName);
    if (m_byCase) {
        html += QStringLiteral("<h4>%1</h4>").arg(ReviewTexts::mentorAnswerHeading());
        html += readHTML(section.dir(), c.answerFileName);
    }
    ui->caseView->setHtml(html);
}

// Makes `row` the current answer and overwrites the verdict and comment fields, so unsaved changes
// must be settled or saved before the call. A row outside the list, such as -1, clears and
// disables the editor.
void ReviewWindow::showItem(int row)
{
    m_row = row;
    bool const shown = row >= 0 && row < m_items.size();
    ui->reviewBox->setEnabled(shown);
    ui->saveButton->setEnabled(shown);
    ui->saveNextButton->setEnabled(shown);
    // Off on the last row: with five answers, row 4 gives 4 + 1 < 5, which is false.
    ui->nextButton->setEnabled(shown && row + 1 < m_items.size());
    ui->pdfButton->setEnabled(shown);
    if (!shown) {
        ui->answerHeader->clear();
        ui->answerView->clear();
        ui->commentEdit->clear();
        showVerdict(Verdict::None);
        ui->conflictBox->hide();
        return;
    }
    ReviewItem& item = m_items[row];
    // Takes the board's present state of the review and keeps it in m_items, since isReviewChanged
    // and updateListItem compare with and draw from that copy.
    item = m_board.refreshed(item);
    ui->answerHeader->setText(ReviewTexts::answerHeader()
                                  .arg(item.userName, groupsText(item), enteredText(item))
                                  .arg(item.wordCount));
    ui->answerView->setPlainText(item.text);
    ui->commentEdit->setPlainText(item.comment);
    showVerdict(item.verdict);
    showConflict(item);
    if (!m_byCase)
        showCaseTexts();
}

void ReviewWindow::showConflict(ReviewItem const& item)
{
    ui->conflictBox->setVisible(item.hasConflict);
    if (!item.hasConflict)
        return;
    ui->conflictLabel->setText(ReviewTexts::conflictText().arg(item.reviewerName, item.conflictReviewerName));
    // The verdict comes first and the comment below it; trimmed() drops the line break left over
    // when either is empty.
    ui->firstVersionView->setPlainText(
        ReviewTexts::conflictVersion().arg(verdictText(item.verdict), item.comment).trimmed());
    ui->secondVersionView->setPlainText(ReviewTexts::conflictVersion()
                                            .arg(verdictText(item.conflictVerdict), item.conflictComment)
                                            .trimmed());
}

// Loading outranks sending, and sending outranks `text` with the count of unsent reviews. For
// example, "Отзыв сохранён." with 3 unsent becomes "Отзыв сохранён. Не отправлено изменённых
// отзывов: 3."
void ReviewWindow::updateStatus(QString const& text)
{
    QString status = text;
    int const unsent = m_board.unsentCount();
    if (unsent > 0)
        status = (status.isEmpty() ? QString() : status + QLatin1Char(' '))
            + ReviewTexts::unsentStatus().arg(unsent);
    if (m_board.isSending())
        status = ReviewTexts::sendingStatus();
    if (m_loading != Loading::None)
        status = ReviewTexts::loadingStatus();
    ui->statusLabel->setText(status);
}

// Called after saves and list fills too, not just on a new search text, so the suggestions follow
// the board.
void ReviewWindow::updateBank()
{
    ui->bankList->clear();
    for (QString const& comment : m_board.commentBank(ui->bankSearchEdit->text()))
        ui->bankList->addItem(comment);
    ui->insertCommentButton->setEnabled(ui->bankList->count() > 0);
}

void ReviewWindow::insertBankComment()
{
    QListWidgetItem* const chosen = ui->bankList->currentItem();
    if (chosen == nullptr)
        return;
    // Inserting through a cursor keeps the typed text and the undo history, which setPlainText
    // would discard. The comment goes to the end whatever the cursor's place, on a new line unless
    // the field holds nothing but blanks.
    QTextCursor cursor = ui->commentEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    if (!ui->commentEdit->toPlainText().trimmed().isEmpty())
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(chosen->text());
    ui->commentEdit->setTextCursor(cursor);
    ui->commentEdit->setFocus();
}

// With neither of the two buttons checked the answer is None, so the third button needs no test.
Verdict ReviewWindow::shownVerdict() const
{
    if (ui->verdictPassedRadio->isChecked())
        return Verdict::Passed;
    if (ui->verdictNotPassedRadio->isChecked())
        return Verdict::NotPassed;
    return Verdict::None;
}

// One of the three conditions holds for each of the verdicts, so going back to None checks a
// button of its own instead of just unchecking the other two.
void ReviewWindow::showVerdict(Verdict verdict)
{
    ui->verdictPassedRadio->setChecked(verdict == Verdict::Passed);
    ui->verdictNotPassedRadio->setChecked(verdict == Verdict::NotPassed);
    ui->verdictNoneRadio->setChecked(verdict == Verdict::None);
}

// Compares the editor with the copy in m_items, not with the store. The comparison is exact: one
// added space counts as a change. With no answer shown there is nothing to lose, so the result is
// false.
bool ReviewWindow::isReviewChanged() const
{
    if (m_row < 0 || m_row >= m_items.size())
        return false;
    ReviewItem const& item = m_items.at(m_row);
    return shownVerdict() != item.verdict || ui->commentEdit->toPlainText() != item.comment;
}

// True means that the caller may leave the answer: nothing was changed, the save succeeded without
// a conflict, or the change was discarded. isReviewChanged has already checked m_row, so the
// question can use the item directly.
bool ReviewWindow::settleUnsavedReview()
{
    if (!isReviewChanged())
        return true;
    QMessageBox::StandardButton const answer = showMessageBox(this, QMessageBox::Question,
        ReviewTexts::unsavedTitle(), ReviewTexts::unsavedText().arg(m_items.at(m_row).userName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    // A save that met another organiser's text stays on the answer, for the organiser to look.
    if (answer == QMessageBox::Save)
        return saveShown() == Saved::Done;
    if (answer == QMessageBox::Discard) {
        // Discarding shows the answer again, which puts the board's verdict and comment over the
        // edited ones.
        showItem(m_row);
        return true;
    }
    return false;
}

// Saves the editor's content for the current row. Conflict is a save that succeeded but met
// another mentor's review, and callers that would move on must treat it like Failed and stay.
ReviewWindow::Saved ReviewWindow::saveShown()
{
    if (m_row < 0 || m_row >= m_items.size())
        return Saved::Failed;
    // Set before the call because the save may take a while, during which the window still paints.
    ui->statusLabel->setText(ReviewTexts::savingStatus());
    ReviewSave const saved
        = m_board.saveReview(m_items.at(m_row), shownVerdict(), ui->commentEdit->toPlainText());
    closeIfAskedWhileSaving();
    if (!saved.ok()) {
        // A null problem means the reason lies in the write result; if that gives no text either,
        // the general phrase fills the place after the colon.
        QString const reason
            = saved.problem.isNull() ? writeFailureText(saved.written.failure) : saved.problem;
        warn(ReviewTexts::saveTitle(),
            ReviewTexts::notSavedText().arg(reason.isEmpty() ? ReviewTexts::writeFailed() : reason));
        return Saved::Failed;
    }
    int const row = m_row;
    // Must come before the list line and the conflict message: it refreshes the copy in m_items,
    // from which both take the mark and the other reviewer's name.
    showItem(row);
    updateListItem(row);
    updateBank();
    if (!saved.conflicts.isEmpty()) {
        updateStatus();
        inform(ReviewTexts::saveTitle(), ReviewTexts::conflictSavedText().arg(m_items.at(row).reviewerName));
        return Saved::Conflict;
    }
    updateStatus(ReviewTexts::savedStatus());
    return Saved::Done;
}

void ReviewWindow::closeIfAskedWhileSaving()
{
    if (!m_closeAfterSave)
        return;
    // Cleared first, so that one request to close causes one attempt and a later save does not
    // close the window.
    m_closeAfterSave = false;
    // Queued, so that close() runs from the event loop and not inside this call. It passes through
    // closeEvent again, which asks about a review that is still unsaved.
    QTimer::singleShot(0, this, &QWidget::close);
}

void ReviewWindow::save()
{
    saveShown();
}

// After a successful save the editor equals the stored item, so the row change below passes
// chooseRow without a question. On the last answer the row stays and the status says so.
void ReviewWindow::saveAndNext()
{
    if (saveShown() != Saved::Done)
        return;
    if (m_row + 1 >= m_items.size()) {
        updateStatus(ReviewTexts::lastAnswerStatus());
        return;
    }
    ui->answerList->setCurrentRow(m_row + 1);
    ui->commentEdit->setFocus();
}

// Goes through the list's signal to chooseRow, which asks about unsaved changes and may put the
// row back.
void ReviewWindow::next()
{
    if (m_row + 1 < m_items.size())
        ui->answerList->setCurrentRow(m_row + 1);
}

void ReviewWindow::keepFirst()
{
    settle(false);
}

void ReviewWindow::keepSecond()
{
    settle(true);
}

// Takes one of the two versions of the current review: false keeps the one shown on the left, true
// the one on the right.
void ReviewWindow::settle(bool takeSecond)
{
    if (m_row < 0)
        return;
    ui->statusLabel->setText(ReviewTexts::savingStatus());
    ReviewSave const saved = m_board.settleConflict(m_items.at(m_row), takeSecond);
    closeIfAskedWhileSaving();
    if (!saved.ok()) {
        QString const reason
            = saved.problem.isNull() ? writeFailureText(saved.written.failure) : saved.problem;
        warn(ReviewTexts::saveTitle(),
            ReviewTexts::notSavedText().arg(reason.isEmpty() ? ReviewTexts::writeFailed() : reason));
    }
    int const row = m_row;
    showItem(row);
    updateListItem(row);
    updateStatus();
}

// The tests run from left to right, and mayMoveOn stands last because it may open a question. If
// the user stays, the list's selection is set back to m_row, since the widget has already moved.
void ReviewWindow::chooseRow(int row)
{
    if (m_filling || row == m_row || !mayMoveOn([this]() { ui->answerList->setCurrentRow(m_row); }))
        return;
    if (m_row >= 0 && m_row < m_items.size())
        updateListItem(m_row);
    showItem(row);
}

// The widget has changed before its handler runs, so a refused move has to be undone.
// `putChoiceBack` does that with m_filling set, or its signals would ask the same question again.
bool ReviewWindow::mayMoveOn(std::function<void()> const& putChoiceBack)
{
    if (settleUnsavedReview())
        return true;
    m_filling = true;
    putChoiceBack();
    m_filling = false;
    return false;
}

// The stored index changes after the question, so a refusal can still return to the old section.
// The same order holds in the handlers for the view, the case and the learner.
void ReviewWindow::chooseSection(int index)
{
    if (m_filling || index == m_sectionIndex
        || !mayMoveOn([this]() { ui->sectionCombo->setCurrentIndex(m_sectionIndex); }))
        return;
    m_sectionIndex = index;
    fillChoices();
}

void ReviewWindow::chooseView()
{
    if (m_filling || ui->byCaseRadio->isChecked() == m_byCase
        || !mayMoveOn([this]() { (m_byCase ? ui->byCaseRadio : ui->byLearnerRadio)->setChecked(true); }))
        return;
    m_byCase = ui->byCaseRadio->isChecked();
    ui->caseLabel->setVisible(m_byCase);
    ui->caseCombo->setVisible(m_byCase);
    ui->learnerLabel->setVisible(!m_byCase);
    ui->learnerCombo->setVisible(!m_byCase);
    fillList();
}

void ReviewWindow::chooseCase(int index)
{
    if (m_filling || index == m_caseIndex
        || !mayMoveOn([this]() { ui->caseCombo->setCurrentIndex(m_caseIndex); }))
        return;
    m_caseIndex = index;
    fillList();
}

// The index serves to notice a change and to go back; fillList takes the learner by the text of
// the combo box.
void ReviewWindow::chooseLearner(int index)
{
    if (m_filling || index == m_learnerIndex
        || !mayMoveOn([this]() { ui->learnerCombo->setCurrentIndex(m_learnerIndex); }))
        return;
    m_learnerIndex = index;
    fillList();
}

void ReviewWindow::chooseFilter()
{
    if (m_filling)
        return;
    ReviewFilter chosen;
    // Entry 0 means all groups and becomes an empty name, so a group that happened to bear that
    // entry's text would still work as a filter.
    chosen.group = ui->groupCombo->currentIndex() > 0 ? ui->groupCombo->currentText() : QString();
    chosen.notReviewedOnly = ui->notReviewedCheck->isChecked();
    chosen.notPassedOnly = ui->notPassedCheck->isChecked();
    if (!mayMoveOn([this]() {
            // Undoes all three controls from m_filter, as any of them may have raised the signal.
            ui->groupCombo->setCurrentIndex(
                m_filter.group.isEmpty() ? 0 : ui->groupCombo->findText(m_filter.group));
            ui->notReviewedCheck->setChecked(m_filter.notReviewedOnly);
            ui->notPassedCheck->setChecked(m_filter.notPassedOnly);
        }))
        return;
    bool const groupChanged = chosen.group != m_filter.group;
    m_filter = chosen;
    if (groupChanged) {
        // The learners of the view by learner are those of the group.
        QString const learner = ui->learnerCombo->currentText();
        m_filling = true;
        ui->learnerCombo->clear();
        ui->learnerCombo->addItems(m_board.learners(m_sectionIndex, m_filter.group));
        // Keeps the same learner if the new group has them. Otherwise findText gives -1 and qMax
        // turns it into 0, the first learner; the next test sets -1 again for an empty group.
        m_learnerIndex = qMax(0, ui->learnerCombo->findText(learner));
        if (ui->learnerCombo->count() == 0)
            m_learnerIndex = -1;
        ui->learnerCombo->setCurrentIndex(m_learnerIndex);
        m_filling = false;
    }
    fillList();
}

// An edited review belongs to the store in use, so it is settled before the folder changes. If the
// board does not start, the window stays as it was.
void ReviewWindow::chooseStoreFolder()
{
    if (!settleUnsavedReview())
        return;
    QString const folder
        = QFileDialog::getExistingDirectory(this, ReviewTexts::storeFolderTitle(), m_board.storeFolder());
    if (folder.isEmpty())
        return;
    if (!m_board.startUsingStoreFolder(folder))
        return;
    m_loading = Loading::Store;
    showLoading();
}

void ReviewWindow::addCollectedFolder()
{
    if (!settleUnsavedReview())
        return;
    QString const folder = QFileDialog::getExistingDirectory(
        this, ReviewTexts::collectedFolderTitle(), m_board.training().folder);
    if (folder.isEmpty())
        return;
    // The view by case names its case to the board; the view by learner passes -1, as it is not
    // bound to one case.
    if (!m_board.startAddingCollectedFolder(folder, m_sectionIndex, m_byCase ? m_caseIndex : -1))
        return;
    m_loading = Loading::Collected;
    showLoading();
}

// The open review is settled first, so that a saved change is counted by unsentCount and goes out
// with the rest. The button then stays off until showSending.
void ReviewWindow::send()
{
    if (!settleUnsavedReview())
        return;
    if (m_board.unsentCount() == 0) {
        inform(ReviewTexts::sendTitle(), ReviewTexts::nothingToSendText());
        return;
    }
    if (!m_board.startSending()) {
        warn(ReviewTexts::sendTitle(), ReviewTexts::noSharedFolderText());
        return;
    }
    ui->sendButton->setEnabled(false);
    updateStatus();
}

// For a learner who hands in archives there is no folder to send to: the feedback goes on paper.
void ReviewWindow::saveFeedbackPdf()
{
    // The PDF is made from the board's reviews, not from the editor, so an unsaved change must be
    // saved or dropped first.
    if (m_row < 0 || m_row >= m_items.size() || !settleUnsavedReview())
        return;
    QString const userName = m_items.at(m_row).userName;
    // Offers the training's folder and a ready name; the user may change both in the dialog.
    QString const proposed
        = QDir(m_board.training().folder)
              .filePath(ReviewPdf::proposedFileName(userName, m_board.sections().at(m_sectionIndex).name));
    QString const path
        = QFileDialog::getSaveFileName(this, ReviewTexts::pdfTitle(), proposed, ReviewTexts::pdfFilter());
    if (path.isEmpty())
        return;
    if (!ReviewPdf::write(m_board, m_sectionIndex, userName, path)) {
        warn(ReviewTexts::pdfTitle(), ReviewTexts::pdfNotWrittenText().arg(native(path)));
        return;
    }
    updateStatus(ReviewTexts::pdfWrittenStatus().arg(userName, native(path)));
}

// Ends a sending: reports the deliveries, then brings the list and status up to date. A sending
// may finish while something is loading, in which case the button is left for showLoaded to
// enable.
void ReviewWindow::showSending(ReviewSending const& sending)
{
    ui->sendButton->setEnabled(m_loading == Loading::None);
    QHash<QUuid, QString> sectionNames;
    for (Section const& section : m_board.sections())
        sectionNames.insert(section.id, section.name);
    QStringList failed;
    for (ReviewDelivery const& delivery : sending.deliveries)
        if (!delivery.ok())
            failed.append(ReviewTexts::notSentLine().arg(delivery.userName,
                sectionNames.value(delivery.sectionId, delivery.sectionId.toString()), delivery.problem));
    // Five deliveries with two failures give 3 sent.
    int const sent = sending.deliveries.size() - failed.size();
    // The joined lines are filled in last, so a percent sign with a digit in a name or reason is
    // not taken for a place still to be filled.
    QString text = failed.isEmpty()
        ? ReviewTexts::allSentText().arg(sent)
        : ReviewTexts::someNotSentText().arg(sent).arg(failed.size()).arg(failed.join(QLatin1Char('\n')));
    // Matters only if something was sent: the store then does not know of it, and those reviews
    // would go out again next time.
    if (sent > 0 && !sending.stored.ok()) {
        QString const reason = sending.stored.problem.isNull()
            ? writeFailureText(sending.stored.written.failure)
            : sending.stored.problem;
        text += ReviewTexts::storeNotSavedText().arg(reason.isEmpty() ? ReviewTexts::writeFailed() : reason);
    }
    // showItem would overwrite the editor, so an answer being edited is not shown again.
    if (m_row >= 0 && m_row < m_items.size() && !isReviewChanged())
        showItem(m_row);
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i] = m_board.refreshed(m_items.at(i));
        updateListItem(i);
    }
    updateStatus();
    // The box comes last because it waits for the user, and the window behind it should already
    // show the result. It is a plain notice only if both the deliveries and the store's record
    // succeeded.
    if (failed.isEmpty() && sending.stored.ok())
        inform(ReviewTexts::sendTitle(), text);
    else
        warn(ReviewTexts::sendTitle(), text);
}

void ReviewWindow::warn(QString const& title, QString const& text)
{
    showMessageBox(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void ReviewWindow::inform(QString const& title, QString const& text)
{
    showMessageBox(this, QMessageBox::Information, title, text, QMessageBox::Ok);
}
