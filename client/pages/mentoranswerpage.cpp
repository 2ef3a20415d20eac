#include "mentoranswerpage.h"
#include "ui_mentoranswerpage.h"

#include "casebrowser.h"
#include "folderdocument.h"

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
    if (!title.isEmpty())
        showCase();
    emit treeBuilt(this);
}

void MentorAnswerPage::showCase()
{
    if (answerDocument != nullptr) {
        ui->answerBrowser->showCaseDocument(answerDocument);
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
    delete answerDocument;
    answerDocument = answer;
    title = QStringLiteral("Кейс \"%1\". Ответ наставника").arg(c.name);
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

void MentorAnswerPage::requestBack()
{
    emit requestedBack(item);
}

void MentorAnswerPage::requestNext()
{
    emit requestedNext(item);
}
