#pragma once

#include "section.h"

#include <QWidget>

namespace Ui {
class SectionWidget;
}

// One entry of the list of sections: name, description, number of cases, the user's progress,
// "Новый отзыв наставника" while the section shows feedback the learner has not seen, and the
// button that asks for the section to be opened. A finished entry also prints the
// learner's answers or saves them as a PDF, as the section's total page does.
class SectionWidget : public QWidget {
    Q_OBJECT

public:
    explicit SectionWidget(QWidget* parent = nullptr);
    ~SectionWidget() override;

    void setSection(Section const& section);

signals:
    void requestedOpen(Section section);

public slots:
    // Shows the final answers of the user's local solution; an entry never moves back.
    void updateProgress();
    // Shows or hides the mark of new feedback.
    void updateFeedbackMark();

private slots:
    void requestOpen();
    void printAnswers();
    void saveAnswersAsPdf();

private:
    void showComplete();
    // The box keeps the height its contents need, now that a line came or went.
    void fitBox();

    Ui::SectionWidget* ui;
    Section section;
};
