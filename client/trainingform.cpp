#include "trainingform.h"
#include "ui_trainingform.h"

#include "mentoranswerpage.h"
#include "messageboxes.h"
#include "questionpage.h"
#include "solutionregistry.h"
#include "textsize.h"
#include "totalpage.h"

#include <QIcon>
#include <QListWidgetItem>

namespace {

QString const loadErrorTitle = QStringLiteral("Ошибка при загрузке");
QString const loadErrorText = QStringLiteral(
    "Не удалось загрузить некоторые файлы кейсов: %1. Они не будут показаны в списке кейсов.");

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
    ui->titleLabel->setText(QStringLiteral("Раздел \"%1\"").arg(newSection.name));

    instructionItem = new QListWidgetItem(listIcon("info.png"), QStringLiteral("Инструкция"), ui->listWidget);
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
    if (isComplete()) {
        showTotal();
        ui->listWidget->setCurrentItem(totalItem);
    }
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
        failures.append(c.name + QStringLiteral("/Вопрос"));
        return nullptr;
    }
    auto* mentorAnswerPage = new MentorAnswerPage(ui->stackedWidget, MentorAnswerPage::Tree::BuiltWhenShown);
    if (!mentorAnswerPage->setCase(section, c)) {
        delete questionPage;
        delete mentorAnswerPage;
        failures.append(c.name + QStringLiteral("/Ответ"));
        return nullptr;
    }

    connect(questionPage, SIGNAL(treeBuilt(QWidget*)), this, SLOT(addTextsOf(QWidget*)));
    connect(mentorAnswerPage, SIGNAL(treeBuilt(QWidget*)), this, SLOT(addTextsOf(QWidget*)));
    CasePages pages;
    pages.questionIndex = ui->stackedWidget->addWidget(questionPage);
    pages.mentorAnswerIndex = ui->stackedWidget->addWidget(mentorAnswerPage);
    auto* item = new QListWidgetItem(listIcon(questionPage->isAnswered() ? "answered.png" : "question.png"),
        QStringLiteral("%1. Кейс \"%2\"").arg(number).arg(c.name), ui->listWidget);
    casePages.insert(item, pages);

    questionPage->setItem(item);
    connect(
        questionPage, SIGNAL(enteredAnswer(QListWidgetItem*)), this, SLOT(onAnswerEntered(QListWidgetItem*)));
    connect(questionPage, SIGNAL(requestedMentorAnswer(QListWidgetItem*)), this,
        SLOT(toMentorAnswer(QListWidgetItem*)));
    mentorAnswerPage->setItem(item);
    connect(mentorAnswerPage, SIGNAL(requestedBack(QListWidgetItem*)), this,
        SLOT(backToQuestion(QListWidgetItem*)));
    connect(mentorAnswerPage, SIGNAL(requestedNext(QListWidgetItem*)), this, SLOT(next(QListWidgetItem*)));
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
    showWarning(this, loadErrorTitle, loadErrorText.arg(failures.join(QStringLiteral("; "))));
}

// Counted over every case of the section file, so a case that failed to load keeps the
// section from ever being complete; an entered answer whose text is lost counts only once it is
// entered again.
bool TrainingForm::isComplete() const
{
    Solution const solution = SolutionRegistry::solutionFor(SolutionRegistry::Local, section);
    return solution.isValid() && solution.finalAnswersWithDocumentNum() == section.cases.size();
}

// Makes the total page and its list item if they do not exist yet; shows neither.
void TrainingForm::showTotal()
{
    if (totalPage == nullptr) {
        totalPage = new TotalPage;
        totalPage->setSection(section);
        ui->stackedWidget->addWidget(totalPage);
        textSize->addTextsOf(totalPage);
        connect(totalPage, SIGNAL(requestedTransfer()), this, SLOT(transferSolution()));
        connect(totalPage, SIGNAL(requestedArchiveSave(QString)), this, SLOT(createSolutionArchive(QString)));
    }
    if (totalItem == nullptr)
        totalItem
            = new QListWidgetItem(listIcon("total.png"), QStringLiteral("Итоги раздела"), ui->listWidget);
    showTransferState();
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

void TrainingForm::on_listWidget_itemSelectionChanged()
{
    QList<QListWidgetItem*> const selected = ui->listWidget->selectedItems();
    if (!selected.isEmpty())
        showPageOf(selected.first());
}

// A click on the item that is already selected changes no selection, yet the user asks for its
// page (the question, say, while the case's mentor answer is shown).
void TrainingForm::on_listWidget_itemClicked(QListWidgetItem* item)
{
    showPageOf(item);
}

void TrainingForm::on_startButton_clicked()
{
    selectItem(firstCaseItem);
}

void TrainingForm::onAnswerEntered(QListWidgetItem* caseItem)
{
    auto const entry = casePages.constFind(caseItem);
    if (entry == casePages.constEnd())
        return;
    auto* page = qobject_cast<QuestionPage*>(ui->stackedWidget->widget(entry->questionIndex));
    if (page != nullptr && saveEnteredAnswer(page, caseItem) && isComplete())
        showTotal();
    ui->stackedWidget->setCurrentIndex(entry->mentorAnswerIndex);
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
    else if (totalItem != nullptr && isComplete())
        selectItem(totalItem);
    else
        selectItem(firstCaseItem);
}
