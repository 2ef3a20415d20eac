#pragma once

#include "case.h"
#include "feedback.h"
#include "section.h"

#include <QWidget>

class FolderDocument;
class QListWidgetItem;

namespace Ui {
class MentorAnswerPage;
}

// The mentor's answer to one case, with its picture, the mentor's feedback on the learner's
// answer when there is one ("Отзыв наставника": the verdict and the comment, above the answer),
// and the ways back to the question and on to the next case. It reads nothing of the user's
// answers and writes nothing.
class MentorAnswerPage : public QWidget {
    Q_OBJECT

public:
    // When the page makes its widgets: a form of many cases has each made as it is first shown,
    // its document read and built all the same by setCase.
    enum class Tree { BuiltNow, BuiltWhenShown };

    explicit MentorAnswerPage(QWidget* parent = nullptr, Tree tree = Tree::BuiltNow);
    ~MentorAnswerPage() override;

    void setVisible(bool visible) override;

    // False, with nothing changed, when the mentor's answer document is missing or empty.
    bool setCase(Section const& section, Case const& c);
    // The list item that the signals carry.
    void setItem(QListWidgetItem* item);
    // Shows the feedback on the learner's answer; none (null) hides its box.
    void setFeedback(FeedbackEntry const* entry);

signals:
    // The widgets were made, after the page had its case.
    void treeBuilt(QWidget* page);
    void requestedBack(QListWidgetItem* item);
    void requestedNext(QListWidgetItem* item);

private slots:
    void requestBack();
    void requestNext();

private:
    // Makes the widgets once and shows in them what setCase took.
    void buildTree();
    void showCase();
    void showFeedback();

    // Null until the widgets are made.
    Ui::MentorAnswerPage* ui = nullptr;
    // The mentor's answer, built by setCase, until the widgets take it.
    FolderDocument* answerDocument = nullptr;
    QString title;
    Section section;
    Case currentCase;
    QListWidgetItem* item = nullptr;
    bool hasFeedback = false;
    FeedbackEntry feedback;
};
