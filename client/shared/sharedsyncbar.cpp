/*
 * Switches a progress bar between a busy state and a counted one. showLoading() resets text, bar
 * and wait label and makes the widget visible; showProgress() updates only text and bar, so it
 * leaves a hidden widget hidden. The wait label is toggled separately, and a button click is
 * passed on as a signal.
 */
#include "sharedsyncbar.h"

#include "ui_sharedsyncbar.h"
#include <QCoreApplication>

namespace {
QString loadingText()
{
    return QCoreApplication::translate("SharedSyncBar", "Загрузка ваших ответов из сетевой папки...");
}
QString progressText()
{
    return QCoreApplication::translate("SharedSyncBar", "Синхронизация ответов с сетевой папкой: %1 из %2");
}
} // namespace

SharedSyncBar::SharedSyncBar(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SharedSyncBar)
{
    ui->setupUi(this);
    // Until the number of solutions is known the bar only shows that something is under way.
    ui->sharedSyncProgress->setRange(0, 0);
    ui->sharedSyncWaitLabel->hide();
    connect(
        ui->workWithoutSharedButton, &QPushButton::clicked, this, &SharedSyncBar::requestedWorkWithoutShared);
}

SharedSyncBar::~SharedSyncBar()
{
    delete ui;
}

void SharedSyncBar::showLoading()
{
    ui->sharedSyncLabel->setText(loadingText());
    ui->sharedSyncProgress->setRange(0, 0);
    ui->sharedSyncWaitLabel->hide();
    show();
}

void SharedSyncBar::showProgress(int done, int total)
{
    ui->sharedSyncLabel->setText(progressText().arg(done).arg(total));
    // A range of 0 to 0 would bring back the busy state, so a total of 0 gives 0 to 1.
    ui->sharedSyncProgress->setRange(0, qMax(total, 1));
    ui->sharedSyncProgress->setValue(done);
}

void SharedSyncBar::showWaitingToOpen()
{
    ui->sharedSyncWaitLabel->show();
}

void SharedSyncBar::hideWaitingToOpen()
{
    ui->sharedSyncWaitLabel->hide();
}
