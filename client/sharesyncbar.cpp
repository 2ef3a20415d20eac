/*
 * Shows how far the reading and matching of the shared folder has come: first a busy bar without a
 * number, then a count, with the button's click passed on as a signal.
 */
#include "sharesyncbar.h"
#include "ui_sharesyncbar.h"

namespace {
QString const loadingText = QStringLiteral("Загрузка ваших ответов из сетевой папки...");
QString const progressText = QStringLiteral("Синхронизация ответов с сетевой папкой: %1 из %2");
} // namespace

ShareSyncBar::ShareSyncBar(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ShareSyncBar)
{
    ui->setupUi(this);
    // Until the number of solutions is known the bar only shows that something is under way.
    ui->shareSyncProgress->setRange(0, 0);
    ui->shareSyncWaitLabel->hide();
    connect(ui->workWithoutShareButton, SIGNAL(clicked()), this, SIGNAL(requestedWorkWithoutShare()));
}

ShareSyncBar::~ShareSyncBar()
{
    delete ui;
}

void ShareSyncBar::showLoading()
{
    ui->shareSyncLabel->setText(loadingText);
    ui->shareSyncProgress->setRange(0, 0);
    ui->shareSyncWaitLabel->hide();
    show();
}

void ShareSyncBar::showProgress(int done, int total)
{
    ui->shareSyncLabel->setText(progressText.arg(done).arg(total));
    // A range of 0 to 0 would turn the bar back into a busy one, so a total of 0 gives 0 to 1.
    ui->shareSyncProgress->setRange(0, qMax(total, 1));
    ui->shareSyncProgress->setValue(done);
}

void ShareSyncBar::showWaitingToOpen()
{
    ui->shareSyncWaitLabel->show();
}
