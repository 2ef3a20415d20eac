#pragma once

#include "section.h"

#include <QWidget>

namespace Ui {
class SectionWidget;
}

// One entry of the list of sections: name, description, number of cases, the user's progress
// and the button that asks for the section to be opened. A finished entry also prints the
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

private slots:
    void requestOpen();
    void printAnswers();
    void saveAnswersAsPdf();

private:
    void showComplete();

    Ui::SectionWidget* ui;
    Section section;
};
