#pragma once

#include "section.h"

#include <QString>
#include <QWidget>

namespace Ui {
class TotalPage;
}

// The last page of a finished section: congratulations, the mentor's reviews counted, the state
// of the answers' transfer (set by the form) and the section's afterword. Transfers and archives are only
// asked for.
class TotalPage : public QWidget {
    Q_OBJECT

public:
    explicit TotalPage(QWidget* parent = nullptr);
    ~TotalPage() override;

    // Takes the section's name and shows its afterword, or no afterword area without one.
    void setSection(Section const& section);
    void showTransferSuccess();
    void showTransferError();
    void showArchiveOffer();
    // Until the shared folder has answered: the transfer is still under way.
    void showTransferRunning();
    // How many of the answers the mentor reviewed and how many of those are "Не зачтено"; the
    // line is hidden while none is reviewed.
    void showReviews(int reviewed, int notPassed);

signals:
    void requestedTransfer();
    void requestedArchiveSave(QString path);

private slots:
    void askForArchivePath();
    void printAnswers();
    void saveAnswersAsPdf();

private:
    bool showAfterword(Section const& ofSection);

    QString sectionName;
    Section section;
    Ui::TotalPage* ui;
};
