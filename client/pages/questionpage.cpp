#include "questionpage.h"
#include "ui_questionpage.h"

#include "answerdraft.h"
#include "answerspelling.h"
#include "casebrowser.h"
#include "folderdocument.h"
#include "htmlfile.h"
#include "questiondivider.h"
#include "solution.h"
#include "solutionregistry.h"
#include "textsize.h"
#include "wordcount.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QTimer>

namespace {

QString restoredDraftText()
{
    return QCoreApplication::translate("QuestionPage", "Восстановлен несохранённый текст от %1.");
}
QString draftSavedText()
{
    return QCoreApplication::translate("QuestionPage", "Черновик сохранён в %1");
}
QString draftFailedText()
{
    return QCoreApplication::translate("QuestionPage", "Не удалось сохранить черновик");
}

} // namespace

QuestionPage::QuestionPage(QWidget* parent, Tree tree)
    : QWidget(parent)
    // A saved answer is HTML read back from disk; whatever it names is never loaded.
    , answerDocument(new FolderDocument(this))
{
    // Before the editor takes the document, which already reports a change of text.
    draft = new AnswerDraft(answerDocument, this);
    connect(draft, &AnswerDraft::saved, this, &QuestionPage::onDraftSaved);
    connect(draft, &AnswerDraft::saveFailed, this, &QuestionPage::onDraftSaveFailed);
    if (tree == Tree::BuiltNow)
        buildTree();
}

QuestionPage::~QuestionPage()
{
    delete ui;
}

void QuestionPage::setVisible(bool visible)
{
    if (visible)
        buildTree();
    QWidget::setVisible(visible);
}

void QuestionPage::buildTree()
{
    if (ui != nullptr)
        return;
    ui = new Ui::QuestionPage;
    ui->setupUi(this);
    connect(ui->answerEdit, &QTextEdit::textChanged, this, &QuestionPage::takeChangedText);
    connect(ui->enterButton, &QPushButton::clicked, this, &QuestionPage::enterAnswer);
    connect(ui->toMentorAnswerButton, &QPushButton::clicked, this, &QuestionPage::requestMentorAnswer);
    ui->lostAnswerLabel->hide();
    new QuestionDivider(ui->splitter);
    // The editor reports its new text as a change: the text read is none.
    shownText = answerDocument->toPlainText();
    bool const modified = answerDocument->isModified();
    answerDocument->setParent(ui->answerEdit);
    ui->answerEdit->setDocument(answerDocument);
    answerDocument->setModified(modified);
    answerDocument->setDefaultFont(ui->answerEdit->font());
    ui->restoredDraftLabel->hide();
    ui->draftStateLabel->hide();
    spelling = new AnswerSpelling(ui->answerEdit);
    if (!title.isEmpty())
        showCase();
    emit treeBuilt(this);
}

void QuestionPage::showCase()
{
    if (questionDocument != nullptr) {
        ui->questionBrowser->showCaseDocument(questionDocument);
        questionDocument = nullptr;
    }
    ui->lostAnswerLabel->setVisible(lostAnswer);
    if (!restoredDraftNote.isEmpty()) {
        ui->restoredDraftLabel->setText(restoredDraftNote);
        ui->restoredDraftLabel->show();
    }
    ui->titleLabel->setText(title);
    updateButtons();
}

bool QuestionPage::setCase(Section const& newSection, Case const& c)
{
    FolderDocument* const question
        = CaseBrowser::readCaseDocument(newSection.dir(), c.questionFileName, c.questionImage, this);
    if (question == nullptr)
        return false;
    delete questionDocument;
    questionDocument = question;
    if (ui != nullptr) {
        ui->questionBrowser->showCaseDocument(questionDocument);
        questionDocument = nullptr;
    }
    draft->setCase(newSection, c);
    bool const storedFinal = loadSavedAnswer(newSection, c);
    // Entered is entered: a draft never comes back over a final answer, text lost or not.
    if (storedFinal)
        draft->discard();
    else
        restoreDraft();
    draft->setEnabled(!storedFinal);
    title = QCoreApplication::translate("QuestionPage", "Кейс \"%1\"").arg(c.name);
    section = newSection;
    currentCase = c;
    if (ui != nullptr) {
        ui->titleLabel->setText(title);
        updateButtons();
    }
    return true;
}

bool QuestionPage::loadSavedAnswer(Section const& ofSection, Case const& c)
{
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, ofSection);
    if (!solution.isValid())
        return false;
    Answer const answer = solution.answer(c);
    if (!answer.isValid())
        return false;
    QString const text = readHTML(solution.dir(), answer.fileName);
    // An entered answer whose text is in neither place stays final; the learner gives its text
    // again by entering it once more. Its text may still come from the shared folder, behind.
    lostAnswer = text.isEmpty() && answer.isFinal();
    if (answer.isFinal())
        SolutionRegistry::restoreFinalDocument(
            ofSection, c, lostAnswer, this, [this, ofSection, c]() { takeRestoredAnswer(ofSection, c); });
    if (ui != nullptr)
        ui->lostAnswerLabel->setVisible(lostAnswer);
    if (!text.isEmpty()) {
        setAnswerHtml(text);
        // Shown at the size the learner chose, not at the one it was saved with.
        TextSize::clearFontSizes(answerDocument);
        answerDocument->setModified(false);
        answered = answer.isFinal();
    }
    return answer.isFinal();
}

// Unless the learner has begun to give the answer again meanwhile.
void QuestionPage::takeRestoredAnswer(Section const& ofSection, Case const& c)
{
    if (!lostAnswer || answered || isModified())
        return;
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, ofSection);
    QString const text
        = solution.isValid() ? readHTML(solution.dir(), solution.answer(c).fileName) : QString();
    if (text.isEmpty())
        return;
    setAnswerHtml(text);
    TextSize::clearFontSizes(answerDocument);
    answerDocument->setModified(false);
    lostAnswer = false;
    answered = true;
    if (ui != nullptr) {
        ui->lostAnswerLabel->hide();
        updateButtons();
    }
    emit restoredAnswer(item);
}

void QuestionPage::restoreDraft()
{
    AnswerDraft::Contents const stored = draft->readStored();
    if (stored.html.isNull())
        return;
    FolderDocument restored;
    restored.setHtml(stored.html);
    // The editor takes plain text only, so the text alone tells whether the draft says more.
    if (restored.toPlainText() == answerDocument->toPlainText()) {
        draft->discard();
        return;
    }
    setAnswerHtml(stored.html);
    TextSize::clearFontSizes(answerDocument);
    answerDocument->setModified(true);
    restoredDraftNote = restoredDraftText().arg(stored.savedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (ui != nullptr) {
        ui->restoredDraftLabel->setText(restoredDraftNote);
        ui->restoredDraftLabel->show();
    }
}

// The editor, once made, sets it as it always did: its cursor goes to the start.
void QuestionPage::setAnswerHtml(QString const& html)
{
    if (ui != nullptr)
        ui->answerEdit->setHtml(html);
    else
        answerDocument->setHtml(html);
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
    return answerDocument->isModified();
}

void QuestionPage::setModified(bool modified)
{
    answerDocument->setModified(modified);
}

Case const& QuestionPage::answerCase() const
{
    return currentCase;
}

QTextDocument* QuestionPage::editedDocument()
{
    buildTree();
    return ui->answerEdit->document();
}

QFont QuestionPage::answerFont()
{
    buildTree();
    return TextSize::ownFont(ui->answerEdit);
}

void QuestionPage::discardDraft(QString const& solutionFolder)
{
    draft->discardIn(solutionFolder);
}

void QuestionPage::lockAnswer()
{
    lockEditor();
    spelling->setChecking(false);
}

void QuestionPage::lockEditor()
{
    buildTree();
    draft->setEnabled(false);
    ui->draftStateLabel->hide();
    ui->restoredDraftLabel->hide();
    ui->answerEdit->setReadOnly(true);
    ui->enterButton->hide();
    ui->toMentorAnswerButton->show();
}

void QuestionPage::updateButtons()
{
    buildTree();
    updateWordCount();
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

void QuestionPage::updateWordCount()
{
    ui->wordCountLabel->setText(QCoreApplication::translate("QuestionPage", "Слов: %1")
                                    .arg(countWords(ui->answerEdit->document()->toPlainText())));
}

void QuestionPage::onPageOpened()
{
    buildTree();
    if (!ui->answerEdit->isReadOnly())
        ui->answerEdit->setFocus(Qt::OtherFocusReason);
}

void QuestionPage::takeChangedText()
{
    // The spell checker's underlining is reported as a change of text too; the editor takes
    // plain text only, so an unchanged plain text is no change to save as a draft.
    QString const text = ui->answerEdit->toPlainText();
    if (text == shownText)
        return;
    shownText = text;
    updateEnterButton();
    draft->onTextChanged();
    updateWordCount();
}

void QuestionPage::enterAnswer()
{
    answered = true;
    ui->lostAnswerLabel->hide();
    lockEditor();
    emit enteredAnswer(item);
    // Taking the marks off lays the whole answer out again; the store need not wait for that,
    // so it follows once the click is done, before the next paint.
    QTimer::singleShot(0, this, [this] {
        if (answered)
            spelling->setChecking(false);
    });
}

void QuestionPage::requestMentorAnswer()
{
    emit requestedMentorAnswer(item);
}

void QuestionPage::onDraftSaved(QDateTime const& at)
{
    buildTree();
    ui->draftStateLabel->setText(draftSavedText().arg(at.toString(QStringLiteral("HH:mm"))));
    ui->draftStateLabel->show();
}

void QuestionPage::onDraftSaveFailed()
{
    buildTree();
    ui->draftStateLabel->setText(draftFailedText());
    ui->draftStateLabel->show();
}
