/*
 * Shows a case in two panes, the question and the mentor's answer, from HTML text handed in by the
 * caller.
 */
#include "previewdialog.h"
#include "ui_previewdialog.h"

#include "documentimage.h"

PreviewDialog::PreviewDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PreviewDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PreviewDialog::~PreviewDialog()
{
    // The generated form class is no QObject, so nothing else frees it; the widgets it points to
    // are children of the dialog.
    delete ui;
}

void PreviewDialog::showCase(
    QDir const& folder, Case const& c, QString const& questionHtml, QString const& answerHtml)
{
    // The headings and the documents as the question page and the mentor answer page set them.
    ui->questionTitleLabel->setText(QStringLiteral("Кейс \"%1\"").arg(c.name));
    ui->answerTitleLabel->setText(QStringLiteral("Кейс \"%1\". Ответ наставника").arg(c.name));
    // Both panes are emptied before anything of the new case is set.
    ui->questionBrowser->clear();
    ui->answerBrowser->clear();
    ui->questionBrowser->setFolder(folder);
    ui->answerBrowser->setFolder(folder);
    setImageAndHTML(folder, c.questionImage, questionHtml, ui->questionBrowser);
    setImageAndHTML(folder, c.answerImage, answerHtml, ui->answerBrowser);
}
