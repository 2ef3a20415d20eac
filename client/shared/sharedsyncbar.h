#pragma once

#include <QWidget>

namespace Ui {
class SharedSyncBar;
}

// A line on the list of sections while the shared solutions folder is read and agreed with the
// local one after the login: how far it has come, and the choice to work without it.
class SharedSyncBar : public QWidget {
    Q_OBJECT

public:
    explicit SharedSyncBar(QWidget* parent = nullptr);
    ~SharedSyncBar() override;

    void showLoading();
    void showProgress(int done, int total);
    // A section was asked for: it opens once the agreement is done.
    void showWaitingToOpen();
    void hideWaitingToOpen();

signals:
    void requestedWorkWithoutShared();

private:
    Ui::SharedSyncBar* ui;
};
