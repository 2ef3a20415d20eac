#include "trainingform.h"
#include "ui_trainingform.h"

#include "desktophelpers.h"
#include "mentoranswerpage.h"
#include "messageboxes.h"
#include "questionpage.h"
#include "sectionanswers.h"
#include "textsize.h"
#include "totalpage.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <algorithm>

namespace {

QString loadErrorTitle()
{
    return QCoreApplication::translate("TrainingForm", "Ошибка при загрузке");
}
QString loadErrorText()
{
    return QCoreApplication::translate("TrainingForm",
        "Не удалось загрузить некоторые файлы кейсов: %1. Они не будут показаны в списке кейсов.");
}
QString saveErrorTitle()
{
    return QCoreApplication::translate("TrainingForm", "Ошибка при сохранении");
}
QString localSaveFailed()
{
    return QCoreApplication::translate(
        "TrainingForm", "Не удалось сохранить ответ локально. Возможно, приложение настроено неверно.");
}
QString sharedSaveFailed()
{
    return QCoreApplication::translate(
        "TrainingForm", "Не удалось сохранить ответ на сервере. Нет доступа к папке для ответов.");
}
QString savedLocallyToo()
{
    return QCoreApplication::translate("TrainingForm", " Ответ был сохранен локально.");
}
QString closeAnyway()
{
    return QCoreApplication::translate("TrainingForm",
        "Не удалось сохранить ответы локально. Вы можете потерять "
        "введенные вами данные. Все равно закрыть раздел?");
}
QString incompleteArchive()
{
    return QCoreApplication::translate(
        "TrainingForm", "Ответы по разделу не полны или повреждены. Невозможно сохранить архив.");
}
QString archiveFailed()
{
    return QCoreApplication::translate(
        "TrainingForm", "При сохранении архива произошла ошибка. Невозможно сохранить архив.");
}
QString archiveSavedTitle()
{
    return QCoreApplication::translate("TrainingForm", "Архив сохранен");
}
QString archiveSavedText()
{
    return QCoreApplication::translate("TrainingForm", "Архив с вашими ответами сохранен в файле:\n%1");
}
QString feedbackTip()
{
    return QCoreApplication::translate("TrainingForm", "Отзыв наставника: %1");
}
QString feedbackWithoutVerdict()
{
    return QCoreApplication::translate("TrainingForm", "есть");
}
QString closingNoteText()
{
    return QCoreApplication::translate(
        "TrainingForm", "Ответы передаются на сервер. Раздел закроется, как только они будут отправлены.");
}

} // namespace

// An icon reads and decodes its file when made: each is made once per form.
QIcon TrainingForm::listIcon(char const* name) const
{
    QString const path = QStringLiteral(":/icons/") + QLatin1String(name);
    auto found = listIcons.find(path);
    if (found == listIcons.end())
        found = listIcons.insert(path, QIcon(path));
    return *found;
}

TrainingForm::TrainingForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TrainingForm)
{
    ui->setupUi(this);
    connect(ui->listWidget, &QListWidget::itemSelectionChanged, this, &TrainingForm::showSelectedPage);
    // A click on the item that is already selected changes no selection, yet the user asks for its
    // page (the question, say, while the case's mentor answer is shown).
    connect(ui->listWidget, &QListWidget::itemClicked, this, &TrainingForm::showPageOf);
    connect(ui->startButton, &QPushButton::clicked, this, &TrainingForm::startWithFirstCase);
    // The list takes a quarter of the width.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 3);
    textSize = new TextSizeControl(this);
    textSize->addText(ui->label);
}

TrainingForm::~TrainingForm()
{
    delete ui;
}

// Stretch factors share out only the space beyond the pages' size hints, which the pages' long
// texts and wide buttons nearly use up; so the quarter is set once the form has its real width.
void TrainingForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (splitterPlaced)
        return;
    splitterPlaced = true;
    int const width = ui->splitter->width();
    ui->splitter->setSizes({ width / 4, width - width / 4 });
}

bool TrainingForm::setSection(Section const& newSection)
{
    if (!newSection.isValid())
        return false;
    removeCasePages();
    section = newSection;
    delete answers;
    answers = new SectionAnswers(newSection, this);
    connect(answers, &SectionAnswers::solutionSaved, this, &TrainingForm::savedSolution);
    connect(answers, &SectionAnswers::localStoreFailed, this, [this](WriteFailure failure) {
        showWarning(this, saveErrorTitle(), withReason(localSaveFailed(), failure));
    });
    connect(answers, &SectionAnswers::sharedStoreFailed, this, &TrainingForm::showSharedStoreFailure);
    connect(answers, &SectionAnswers::answersSent, this, &TrainingForm::answersSent);
    connect(answers, &SectionAnswers::transferEnded, this, &TrainingForm::showTransferEnd);
    connect(answers, &SectionAnswers::feedbackChanged, this, &TrainingForm::showFeedback);
    ui->titleLabel->setText(
        QCoreApplication::translate("TrainingForm", "Раздел \"%1\"").arg(newSection.name));

    instructionItem = new QListWidgetItem(
        listIcon("info.png"), QCoreApplication::translate("TrainingForm", "Инструкция"), ui->listWidget);
    ui->listWidget->setCurrentItem(instructionItem);

    // Numbers count the loaded cases only.
    int number = 1;
    QListWidgetItem* previous = nullptr;
    QStringList failures;
    for (Case const& c : newSection.cases) {
        QListWidgetItem* const item = addCase(c, number, failures);
        if (item == nullptr)
            continue;
        if (previous != nullptr)
            casePages[previous].nextItem = item;
        if (firstCaseItem == nullptr)
            firstCaseItem = item;
        ++number;
        previous = item;
    }
    if (firstCaseItem == nullptr)
        return false;
    if (answers->isComplete()) {
        showTotal();
        ui->listWidget->setCurrentItem(totalItem);
    }
    // The local copy shows at once; what the shared folder holds now follows when it answers.
    showFeedback();
    answers->readFeedback();
    reportFailures(failures);
    return true;
}

QUuid TrainingForm::sectionId() const
{
    return section.id;
}

void TrainingForm::removeCasePages()
{
    ui->listWidget->clear();
    for (int index = ui->stackedWidget->count() - 1; index >= 0; --index) {
        QWidget* const page = ui->stackedWidget->widget(index);
        if (page == ui->instructionPage)
            continue;
        ui->stackedWidget->removeWidget(page);
        page->deleteLater();
    }
    casePages.clear();
    instructionItem = nullptr;
    firstCaseItem = nullptr;
    totalItem = nullptr;
    totalPage = nullptr;
}

// The case's two pages and its list item, or null, with the failed document noted, when
// either document cannot be read.
QListWidgetItem* TrainingForm::addCase(Case const& c, int number, QStringList& failures)
{
    // Parented first: a page that takes its font only on joining the stack lays its documents out again.
    // The pages make their widgets when first shown; their documents are read now.
    auto* questionPage = new QuestionPage(ui->stackedWidget, QuestionPage::Tree::BuiltWhenShown);
    if (!questionPage->setCase(section, c)) {
        delete questionPage;
        failures.append(c.name + QCoreApplication::translate("TrainingForm", "/Вопрос"));
        return nullptr;
    }
    auto* mentorAnswerPage = new MentorAnswerPage(ui->stackedWidget, MentorAnswerPage::Tree::BuiltWhenShown);
    if (!mentorAnswerPage->setCase(section, c)) {
        delete questionPage;
        delete mentorAnswerPage;
        failures.append(c.name + QCoreApplication::translate("TrainingForm", "/Ответ"));
        return nullptr;
    }

    connect(questionPage, &QuestionPage::treeBuilt, this, &TrainingForm::addTextsOf);
    connect(mentorAnswerPage, &MentorAnswerPage::treeBuilt, this, &TrainingForm::addTextsOf);
    CasePages pages;
    pages.questionIndex = ui->stackedWidget->addWidget(questionPage);
    pages.mentorAnswerIndex = ui->stackedWidget->addWidget(mentorAnswerPage);
    auto* item = new QListWidgetItem(listIcon(questionPage->isAnswered() ? "answered.png" : "question.png"),
        QCoreApplication::translate("TrainingForm", "%1. Кейс \"%2\"").arg(number).arg(c.name),
        ui->listWidget);
    casePages.insert(item, pages);

    questionPage->setItem(item);
    connect(questionPage, &QuestionPage::enteredAnswer, this, [this, questionPage, mentorAnswerPage, item]() {
        storeEnteredAnswer(questionPage, mentorAnswerPage, item);
    });
    connect(questionPage, &QuestionPage::restoredAnswer, this, [this, item]() { showRestoredAnswer(item); });
    connect(questionPage, &QuestionPage::requestedMentorAnswer, this, &TrainingForm::toMentorAnswer);
    mentorAnswerPage->setItem(item);
    connect(mentorAnswerPage, &MentorAnswerPage::requestedBack, this, &TrainingForm::backToQuestion);
    connect(mentorAnswerPage, &MentorAnswerPage::requestedNext, this, &TrainingForm::next);
    return item;
}

void TrainingForm::addTextsOf(QWidget* page)
{
    textSize->addTextsOf(page);
}

void TrainingForm::reportFailures(QStringList const& failures)
{
    if (failures.isEmpty())
        return;
    showWarning(this, loadErrorTitle(), loadErrorText().arg(failures.join(QStringLiteral("; "))));
}

// Makes the total page and its list item if they do not exist yet; shows neither.
void TrainingForm::showTotal()
{
    if (totalPage == nullptr) {
        totalPage = new TotalPage;
        totalPage->setSection(section);
        ui->stackedWidget->addWidget(totalPage);
        textSize->addTextsOf(totalPage);
        connect(totalPage, &TotalPage::requestedTransfer, this, &TrainingForm::transferSolution);
        connect(totalPage, &TotalPage::requestedArchiveSave, this, &TrainingForm::createSolutionArchive);
    }
    if (totalItem == nullptr)
        totalItem = new QListWidgetItem(listIcon("total.png"),
            QCoreApplication::translate("TrainingForm", "Итоги раздела"), ui->listWidget);
    showTransferState();
    showFeedback();
}

void TrainingForm::showQuestion(int index)
{
    auto* page = qobject_cast<QuestionPage*>(ui->stackedWidget->widget(index));
    if (page == nullptr)
        return;
    page->onPageOpened();
    ui->stackedWidget->setCurrentIndex(index);
}

void TrainingForm::showPageOf(QListWidgetItem* item)
{
    if (item == instructionItem) {
        ui->stackedWidget->setCurrentWidget(ui->instructionPage);
    } else if (totalItem != nullptr && item == totalItem) {
        ui->stackedWidget->setCurrentWidget(totalPage);
    } else {
        auto const entry = casePages.constFind(item);
        if (entry != casePages.constEnd())
            showQuestion(entry->questionIndex);
    }
}

// Makes `item` current; when it already is, its page is shown all the same, since the view may
// have moved on to a mentor answer without the list's selection changing.
void TrainingForm::selectItem(QListWidgetItem* item)
{
    if (item != nullptr && item == ui->listWidget->currentItem() && item->isSelected())
        showPageOf(item);
    else
        ui->listWidget->setCurrentItem(item);
}

void TrainingForm::showSelectedPage()
{
    QList<QListWidgetItem*> const selected = ui->listWidget->selectedItems();
    if (!selected.isEmpty())
        showPageOf(selected.first());
}

void TrainingForm::startWithFirstCase()
{
    selectItem(firstCaseItem);
}

void TrainingForm::storeEnteredAnswer(
    QuestionPage* page, MentorAnswerPage* mentorAnswerPage, QListWidgetItem* caseItem)
{
    if (answers->storeEntered(*page)) {
        caseItem->setIcon(listIcon("answered.png"));
        if (answers->isComplete())
            showTotal();
        // Feedback on the text this one replaced shows no more.
        showFeedback();
    }
    ui->stackedWidget->setCurrentWidget(mentorAnswerPage);
}

// The section may be complete now; the learner stays where they are.
void TrainingForm::showRestoredAnswer(QListWidgetItem* caseItem)
{
    caseItem->setIcon(listIcon("answered.png"));
    if (answers->isComplete())
        showTotal();
}

void TrainingForm::showFeedback()
{
    if (answers == nullptr)
        return;
    QList<FeedbackEntry> const feedback = answers->feedback();
    for (auto entry = casePages.constBegin(); entry != casePages.constEnd(); ++entry) {
        auto* question = qobject_cast<QuestionPage*>(ui->stackedWidget->widget(entry->questionIndex));
        auto* mentor = qobject_cast<MentorAnswerPage*>(ui->stackedWidget->widget(entry->mentorAnswerIndex));
        if (question == nullptr || mentor == nullptr)
            continue;
        FeedbackEntry const* found = nullptr;
        for (FeedbackEntry const& shown : feedback)
            if (shown.answer.caseId == question->answerCase().id)
                found = &shown;
        mentor->setFeedback(found);
        showCaseMark(entry.key(), found);
    }
    if (totalPage != nullptr) {
        int const notPassed = static_cast<int>(std::count_if(feedback.cbegin(), feedback.cend(),
            [](FeedbackEntry const& entry) { return entry.verdict == Verdict::NotPassed; }));
        totalPage->showReviews(feedback.size(), notPassed);
    }
    answers->markFeedbackSeen();
}

void TrainingForm::showCaseMark(QListWidgetItem* caseItem, FeedbackEntry const* feedback)
{
    if (feedback == nullptr) {
        // Only an item that showed feedback changes back: the others keep what their page set.
        if (!caseItem->toolTip().isEmpty()) {
            caseItem->setToolTip(QString());
            caseItem->setIcon(listIcon("answered.png"));
        }
        return;
    }
    QString const verdict = verdictText(feedback->verdict);
    caseItem->setIcon(listIcon("reviewed.png"));
    caseItem->setToolTip(feedbackTip().arg(verdict.isEmpty() ? feedbackWithoutVerdict() : verdict));
}

void TrainingForm::toMentorAnswer(QListWidgetItem* caseItem)
{
    auto const entry = casePages.constFind(caseItem);
    if (entry != casePages.constEnd())
        ui->stackedWidget->setCurrentIndex(entry->mentorAnswerIndex);
}

void TrainingForm::backToQuestion(QListWidgetItem* caseItem)
{
    auto const entry = casePages.constFind(caseItem);
    if (entry != casePages.constEnd())
        showQuestion(entry->questionIndex);
}

// Walks the list in order whether or not the next case is answered; after the last case to the
// total page of a complete section, otherwise back to the first case.
void TrainingForm::next(QListWidgetItem* caseItem)
{
    auto const entry = casePages.constFind(caseItem);
    if (entry == casePages.constEnd())
        return;
    if (entry->nextItem != nullptr)
        selectItem(entry->nextItem);
    else if (totalItem != nullptr && answers->isComplete())
        selectItem(totalItem);
    else
        selectItem(firstCaseItem);
}

// In list order, so that the first modified case is the one that may raise the question.
QList<QuestionPage*> TrainingForm::questionPages() const
{
    QList<int> indices;
    for (CasePages const& entry : casePages)
        indices.append(entry.questionIndex);
    std::sort(indices.begin(), indices.end());
    QList<QuestionPage*> pages;
    for (int index : indices)
        if (auto* page = qobject_cast<QuestionPage*>(ui->stackedWidget->widget(index)))
            pages.append(page);
    return pages;
}

bool TrainingForm::prepareToClose()
{
    if (answers == nullptr)
        return true;
    return answers->storeBeforeClose(
        questionPages(), [this]() { return askYesNo(this, saveErrorTitle(), closeAnyway()); });
}

bool TrainingForm::isSendingAnswers() const
{
    return answers != nullptr && answers->isSending();
}

void TrainingForm::showClosingNote()
{
    if (closingNote == nullptr) {
        closingNote = new QLabel(closingNoteText(), this);
        closingNote->setObjectName(QStringLiteral("closingNote"));
        closingNote->setWordWrap(true);
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(0, closingNote);
    }
    closingNote->show();
}

void TrainingForm::showSharedStoreFailure(bool savedLocally)
{
    showWarning(
        this, saveErrorTitle(), savedLocally ? sharedSaveFailed() + savedLocallyToo() : sharedSaveFailed());
}

void TrainingForm::showTransferState()
{
    if (!SectionAnswers::usesSharedFolder()) {
        totalPage->showArchiveOffer();
        return;
    }
    totalPage->showTransferRunning();
    answers->transfer(true);
}

void TrainingForm::transferSolution()
{
    totalPage->showTransferRunning();
    answers->transfer(false);
}

// The automatic transfer at completion shows its outcome on the page only; the one the learner
// asked for also says so when it failed.
void TrainingForm::showTransferEnd(bool transferred, bool unlessEqual)
{
    if (totalPage == nullptr)
        return;
    if (transferred) {
        totalPage->showTransferSuccess();
        return;
    }
    totalPage->showTransferError();
    if (!unlessEqual)
        showWarning(this, saveErrorTitle(), sharedSaveFailed());
}

void TrainingForm::createSolutionArchive(QString path)
{
    switch (answers->saveArchive(path)) {
    case SectionAnswers::ArchiveResult::Incomplete:
        showWarning(this, saveErrorTitle(), incompleteArchive());
        return;
    case SectionAnswers::ArchiveResult::Failed:
        showWarning(this, saveErrorTitle(), archiveFailed());
        return;
    case SectionAnswers::ArchiveResult::Saved:
        // Where no file manager could be shown the learner would otherwise not know where it went.
        if (!showInExplorer(path))
            showInformation(this, archiveSavedTitle(),
                archiveSavedText().arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        return;
    }
}
