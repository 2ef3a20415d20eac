/*
 * Keeps a case's answer and feedback in members apart from the widgets, which may be made much
 * later. setCase and setFeedback store what they get and show it at once if the widgets exist;
 * otherwise buildTree, run by the constructor or the first setVisible(true), shows it.
 */
#include "mentoranswerpage.h"
#include "ui_mentoranswerpage.h"

#include "casebrowser.h"
#include "folderdocument.h"

#include <QCoreApplication>

namespace {
// Both colours set, so that the verdict reads on a dark palette as on a light one.
QString const passedStyle
    = QStringLiteral("QLabel { color: #14532d; background-color: #dcfce7; padding: 2px 6px; }");
QString const notPassedStyle
    = QStringLiteral("QLabel { color: #7f1d1d; background-color: #fee2e2; padding: 2px 6px; }");
} // namespace

MentorAnswerPage::MentorAnswerPage(QWidget* parent, Tree tree)
    : QWidget(parent)
{
    if (tree == Tree::BuiltNow)
        buildTree();
}

MentorAnswerPage::~MentorAnswerPage()
{
    delete ui;
}

void MentorAnswerPage::setVisible(bool visible)
{
    // The widgets are made before the base class shows the page, so its first layout already
    // includes them.
    if (visible)
        buildTree();
    QWidget::setVisible(visible);
}

void MentorAnswerPage::buildTree()
{
    if (ui != nullptr)
        return;
    ui = new Ui::MentorAnswerPage;
    ui->setupUi(this);
    connect(ui->backButton, &QPushButton::clicked, this, &MentorAnswerPage::requestBack);
    connect(ui->nextButton, &QPushButton::clicked, this, &MentorAnswerPage::requestNext);
    // An empty title means that no setCase has succeeded yet.
    if (!title.isEmpty())
        showCase();
    // Needed without feedback too, since this call hides the box.
    showFeedback();
    emit treeBuilt(this);
}

void MentorAnswerPage::showCase()
{
    if (answerDocument != nullptr) {
        ui->answerBrowser->showCaseDocument(answerDocument);
        // The browser has the document now; clearing the pointer keeps the next setCase from
        // deleting it.
        answerDocument = nullptr;
    }
    ui->titleLabel->setText(title);
}

bool MentorAnswerPage::setCase(Section const& newSection, Case const& c)
{
    FolderDocument* const answer
        = CaseBrowser::readCaseDocument(newSection.dir(), c.answerFileName, c.answerImage, this);
    if (answer == nullptr)
        return false;
    // Non-null only when setCase runs again before the widgets took the earlier document.
    delete answerDocument;
    answerDocument = answer;
    title = QCoreApplication::translate("MentorAnswerPage", "Кейс \"%1\". Ответ наставника").arg(c.name);
    section = newSection;
    currentCase = c;
    if (ui != nullptr)
        showCase();
    return true;
}

void MentorAnswerPage::setItem(QListWidgetItem* newItem)
{
    item = newItem;
}

void MentorAnswerPage::setFeedback(FeedbackEntry const* entry)
{
    hasFeedback = entry != nullptr;
    // Copied, so showFeedback can run long after the caller's entry is gone.
    feedback = hasFeedback ? *entry : FeedbackEntry();
    if (ui != nullptr)
        showFeedback();
}

void MentorAnswerPage::showFeedback()
{
    ui->feedbackBox->setVisible(hasFeedback);
    if (!hasFeedback)
        return;
    QString const verdict = verdictText(feedback.verdict);
    ui->feedbackVerdictLabel->setText(verdict);
    ui->feedbackVerdictLabel->setVisible(!verdict.isEmpty());
    // Any verdict but NotPassed gets the passed style; one with empty text stays hidden.
    ui->feedbackVerdictLabel->setStyleSheet(
        feedback.verdict == Verdict::NotPassed ? notPassedStyle : passedStyle);
    ui->feedbackCommentLabel->setText(feedback.comment);
    ui->feedbackCommentLabel->setVisible(!feedback.comment.isEmpty());
}

void MentorAnswerPage::requestBack()
{
    emit requestedBack(item);
}

void MentorAnswerPage::requestNext()
{
    emit requestedNext(item);
}
