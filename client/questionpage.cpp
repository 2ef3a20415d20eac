#include "questionpage.h"
#include "ui_questionpage.h"

#include "fileutils.h"
#include "folderdocument.h"
#include "htmlfile.h"
#include "htmlwriter.h"
#include "questiondivider.h"
#include "solution.h"
#include "solutionregistry.h"

namespace {

// Interim versions stay below FinalVersion, so that no draft ever passes for an entered answer.
int nextInterimVersion(int version)
{
    return version < FinalVersion - 1 ? version + 1 : FinalVersion - 1;
}

} // namespace

QuestionPage::QuestionPage(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::QuestionPage)
{
    ui->setupUi(this);
    ui->lostAnswerLabel->hide();
    new QuestionDivider(ui->splitter);
    // A saved answer is HTML read back from disk; whatever it names is never loaded.
    auto* answerDocument = new FolderDocument(ui->answerEdit);
    ui->answerEdit->setDocument(answerDocument);
    answerDocument->setDefaultFont(ui->answerEdit->font());
}

QuestionPage::~QuestionPage()
{
    delete ui;
}

bool QuestionPage::setCase(Section const& newSection, Case const& c)
{
    if (!ui->questionBrowser->showCaseDocument(newSection.dir(), c.questionFileName, c.questionImage))
        return false;
    loadSavedAnswer(newSection, c);
    ui->titleLabel->setText(QStringLiteral("Кейс \"%1\"").arg(c.name));
    section = newSection;
    currentCase = c;
    updateButtons();
    return true;
}

void QuestionPage::loadSavedAnswer(Section const& ofSection, Case const& c)
{
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, ofSection);
    if (!solution.isValid())
        return;
    Answer const answer = solution.answer(c);
    if (!answer.isValid())
        return;
    if (answer.isFinal())
        SolutionRegistry::restoreFinalDocument(ofSection, c);
    QString const text = readHTML(solution.dir(), answer.fileName);
    // An entered answer whose text is in neither place stays final; the learner gives its text
    // again by entering it once more.
    ui->lostAnswerLabel->setVisible(text.isEmpty() && answer.isFinal());
    if (text.isEmpty())
        return;
    ui->answerEdit->setHtml(text);
    ui->answerEdit->document()->setModified(false);
    answered = answer.isFinal();
}

void QuestionPage::setItem(QListWidgetItem* newItem)
{
    item = newItem;
}

bool QuestionPage::isAnswered() const
{
    return answered;
}

bool QuestionPage::isModified() const
{
    return ui->answerEdit->document()->isModified();
}

void QuestionPage::setModified(bool modified)
{
    ui->answerEdit->document()->setModified(modified);
}

bool QuestionPage::writeAnswer(Solution& solution)
{
    // Without a folder of its own the document would land in the working folder.
    if (solution.dirPath.isEmpty())
        return false;
    Solution updated = solution;
    Answer& answer = updated.addAnswer(currentCase);
    if (answered)
        answer.markAsFinal();
    else if (answer.version == FinalVersion)
        return false;
    else
        answer.version = nextInterimVersion(answer.version);
    // The name comes from the section file: it must not lead the write out of the folder.
    QString const path = pathInside(updated.dir(), answer.fileName);
    if (path.isEmpty() || !writeHTML(path, ui->answerEdit->document()))
        return false;
    solution = updated;
    ui->answerEdit->document()->setModified(false);
    return true;
}

void QuestionPage::lockAnswer()
{
    ui->answerEdit->setReadOnly(true);
    ui->enterButton->hide();
    ui->toMentorAnswerButton->show();
}

void QuestionPage::updateButtons()
{
    if (answered) {
        lockAnswer();
        return;
    }
    updateEnterButton();
    ui->enterButton->show();
    ui->toMentorAnswerButton->hide();
}

void QuestionPage::updateEnterButton()
{
    ui->enterButton->setEnabled(!ui->answerEdit->document()->isEmpty());
}

void QuestionPage::onPageOpened()
{
    if (!ui->answerEdit->isReadOnly())
        ui->answerEdit->setFocus(Qt::OtherFocusReason);
}

void QuestionPage::on_answerEdit_textChanged()
{
    updateEnterButton();
}

void QuestionPage::on_enterButton_clicked()
{
    answered = true;
    ui->lostAnswerLabel->hide();
    lockAnswer();
    emit enteredAnswer(item);
}

void QuestionPage::on_toMentorAnswerButton_clicked()
{
    emit requestedMentorAnswer(item);
}
