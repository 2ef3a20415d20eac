#pragma once

#include "case.h"
#include "section.h"

#include <QWidget>

class QListWidgetItem;

namespace Ui {
class MentorAnswerPage;
}

// The mentor's answer to one case, with its picture, and the ways back to the question and on
// to the next case. It reads nothing of the user's answers and writes nothing.
class MentorAnswerPage : public QWidget {
    Q_OBJECT

public:
    explicit MentorAnswerPage(QWidget* parent = nullptr);
    ~MentorAnswerPage() override;

    // False, with nothing changed, when the mentor's answer document is missing or empty.
    bool setCase(Section const& section, Case const& c);
    // The list item that the signals carry.
    void setItem(QListWidgetItem* item);

signals:
    void requestedBack(QListWidgetItem* item);
    void requestedNext(QListWidgetItem* item);

private slots:
    void on_backButton_clicked();
    void on_nextButton_clicked();

private:
    Ui::MentorAnswerPage* ui;
    Section section;
    Case currentCase;
    QListWidgetItem* item = nullptr;
};
