#include "sharesyncbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString const loadingText = QStringLiteral("Загрузка ваших ответов из сетевой папки...");
QString const progressText = QStringLiteral("Синхронизация ответов с сетевой папкой: %1 из %2");
QString const waitText = QStringLiteral("Раздел откроется, как только синхронизация закончится.");
QString const withoutShareText = QStringLiteral("Работать без сетевой папки");
} // namespace

ShareSyncBar::ShareSyncBar(QWidget* parent)
    : QWidget(parent)
    , label(new QLabel(loadingText, this))
    , waitLabel(new QLabel(waitText, this))
    , progress(new QProgressBar(this))
    , withoutShareButton(new QPushButton(withoutShareText, this))
{
    label->setObjectName(QStringLiteral("shareSyncLabel"));
    waitLabel->setObjectName(QStringLiteral("shareSyncWaitLabel"));
    progress->setObjectName(QStringLiteral("shareSyncProgress"));
    withoutShareButton->setObjectName(QStringLiteral("workWithoutShareButton"));
    withoutShareButton->setAutoDefault(false);
    // Until the number of solutions is known the bar only shows that something is under way.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    waitLabel->hide();

    auto* line = new QHBoxLayout;
    line->addWidget(label, 1);
    line->addWidget(progress, 1);
    line->addWidget(withoutShareButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(line);
    column->addWidget(waitLabel);
    connect(withoutShareButton, SIGNAL(clicked()), this, SIGNAL(requestedWorkWithoutShare()));
}

void ShareSyncBar::showLoading()
{
    label->setText(loadingText);
    progress->setRange(0, 0);
    waitLabel->hide();
    show();
}

void ShareSyncBar::showProgress(int done, int total)
{
    label->setText(progressText.arg(done).arg(total));
    progress->setRange(0, qMax(total, 1));
    progress->setValue(done);
}

void ShareSyncBar::showWaitingToOpen()
{
    waitLabel->show();
}
