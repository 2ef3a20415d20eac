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

bool MentorAnswerPage::setCase(Section const& section, Case const& c)
{
    QString const answer = readHTML(section.dir(), c.answerFileName);
    if (answer.isEmpty())
        return false;
    ui->answerBrowser->setFolder(section.dir());
    setImageAndHTML(section.dir(), c.answerImage, answer, ui->answerBrowser);
    ui->titleLabel->setText(QStringLiteral("Кейс \"%1\". Ответ наставника").arg(c.name));
    this->section = section;
    currentCase = c;
    return true;
}

void MentorAnswerPage::setItem(QListWidgetItem* item)
{
    this->item = item;
}

void MentorAnswerPage::on_backButton_clicked()
{
    emit requestedBack(item);
}

void MentorAnswerPage::on_nextButton_clicked()
{
    emit requestedNext(item);
}
