#include "mentoranswerpage.h"
#include "ui_mentoranswerpage.h"

#include "documentimage.h"
#include "htmlfile.h"

MentorAnswerPage::MentorAnswerPage(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MentorAnswerPage)
{
    ui->setupUi(this);
}

MentorAnswerPage::~MentorAnswerPage()
{
    delete ui;
}

bool MentorAnswerPage::setCase(Section const& newSection, Case const& c)
{
    QString const answer = readHTML(newSection.dir(), c.answerFileName);
    if (answer.isEmpty())
        return false;
    ui->answerBrowser->setFolder(newSection.dir());
    setImageAndHTML(newSection.dir(), c.answerImage, answer, ui->answerBrowser);
    ui->titleLabel->setText(QStringLiteral("Кейс \"%1\". Ответ наставника").arg(c.name));
    section = newSection;
    currentCase = c;
    return true;
}

void MentorAnswerPage::setItem(QListWidgetItem* newItem)
{
    item = newItem;
}

void MentorAnswerPage::on_backButton_clicked()
{
    emit requestedBack(item);
}

void MentorAnswerPage::on_nextButton_clicked()
{
    emit requestedNext(item);
}
