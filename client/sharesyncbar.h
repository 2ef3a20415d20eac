#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// A line on the list of sections while the shared solutions folder is read and agreed with the
// local one after the login: how far it has come, and the choice to work without it.
class ShareSyncBar : public QWidget {
    Q_OBJECT

public:
    explicit ShareSyncBar(QWidget* parent = nullptr);

    void showLoading();
    void showProgress(int done, int total);
    // A section was asked for: it opens once the agreement is done.
    void showWaitingToOpen();

signals:
    void requestedWorkWithoutShare();

private:
    QLabel* label;
    QLabel* waitLabel;
    QProgressBar* progress;
    QPushButton* withoutShareButton;
};
