/*
 * Drives the closing page of a section by switching one stacked widget between the transfer and
 * archive states its caller selects. Transfer and archive clicks leave as signals, the archive one
 * only after a path is chosen, while printing and PDF export go straight to AnswersPrint. Those
 * two and the proposed archive name use what setSection stored, so it has to run before the
 * buttons are used.
 */
#include "totalpage.h"
#include "ui_totalpage.h"

#include "answersprint.h"
#include "htmlfile.h"
#include "section.h"
#include "solutionregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
QString reviewsText()
{
    return QCoreApplication::translate(
        "TotalPage", "Наставник проверил ответов: %1, из них «Не зачтено»: %2.");
}
} // namespace

TotalPage::TotalPage(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TotalPage)
{
    ui->setupUi(this);
    // Stays hidden until showReviews gets a count above zero.
    ui->reviewLabel->hide();
    connect(ui->transferButton, &QPushButton::clicked, this, &TotalPage::requestedTransfer);
    connect(ui->archiveButton, &QPushButton::clicked, this, &TotalPage::askForArchivePath);
    connect(ui->printButton, &QPushButton::clicked, this, &TotalPage::printAnswers);
    connect(ui->pdfButton, &QPushButton::clicked, this, &TotalPage::saveAnswersAsPdf);
}

TotalPage::~TotalPage()
{
    delete ui;
}

void TotalPage::setSection(Section const& newSection)
{
    sectionName = newSection.name;
    section = newSection;
    if (!showAfterword(newSection))
        ui->totalWidget->hide();
}

bool TotalPage::showAfterword(Section const& ofSection)
{
    if (ofSection.totalFileName.isEmpty())
        return false;
    QString const text = readHTML(ofSection.dir(), ofSection.totalFileName);
    if (text.isEmpty())
        return false;
    ui->totalBrowser->setFolder(ofSection.dir());
    ui->totalBrowser->setHtml(text);
    // Markup without any content passes the text check above yet yields an empty document, so the
    // result is judged after parsing.
    return !ui->totalBrowser->document()->isEmpty();
}

void TotalPage::showTransferSuccess()
{
    ui->stackedWidget->setCurrentWidget(ui->successWidget);
}

void TotalPage::showTransferError()
{
    ui->stackedWidget->setCurrentWidget(ui->transferErrorWidget);
}

void TotalPage::showArchiveOffer()
{
    ui->stackedWidget->setCurrentWidget(ui->createArchiveWidget);
}

void TotalPage::showTransferRunning()
{
    ui->stackedWidget->setCurrentWidget(ui->transferRunningWidget);
}

void TotalPage::showReviews(int reviewed, int notPassed)
{
    ui->reviewLabel->setText(reviewsText().arg(reviewed).arg(notPassed));
    ui->reviewLabel->setVisible(reviewed > 0);
}

void TotalPage::askForArchivePath()
{
    // baseName keeps what lies between the last slash and the first dot: user "anna" and section
    // "sales.v2" give "anna sales.zip".
    QString const fileName = SolutionRegistry::currentUser() + QLatin1Char(' ')
        + QFileInfo(sectionName).baseName() + QStringLiteral(".zip");
    QString const proposed = QDir::homePath() + QLatin1Char('/') + fileName;
    QString const path
        = QFileDialog::getSaveFileName(this, QCoreApplication::translate("TotalPage", "Путь к архиву"),
            proposed, QCoreApplication::translate("TotalPage", "Архив (*.zip)"));
    // A cancelled dialog returns an empty path, and then nothing is requested.
    if (!path.isEmpty())
        emit requestedArchiveSave(path);
}

void TotalPage::printAnswers()
{
    AnswersPrint::printAnswers(this, section);
}

void TotalPage::saveAnswersAsPdf()
{
    AnswersPrint::saveAnswersAsPdf(this, section);
}
