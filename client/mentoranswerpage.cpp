/*
 * Shows a mentor's answer and turns each button click into a signal carrying the item last given
 * to setItem.
 */
#include "mentoranswerpage.h"
#include "ui_mentoranswerpage.h"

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
    // The one step that can fail comes first, so false leaves the title, section and case as they
    // were.
    if (!ui->answerBrowser->showCaseDocument(newSection.dir(), c.answerFileName, c.answerImage))
        return false;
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
