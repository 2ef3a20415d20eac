#pragma once

#include "feedback.h"
#include "section.h"
#include "solution.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QUuid>
#include <QWidget>

class QLabel;
class QListWidgetItem;
class MentorAnswerPage;
class QuestionPage;
class SectionAnswers;
class TextSizeControl;
class TotalPage;

namespace Ui {
class TrainingForm;
}

// One open section: the list of its cases on the left, on the right the instruction, each
// case's question page and mentor answer page, and the total page once the section is complete.
// A form serves one section for its whole life.
class TrainingForm : public QWidget {
    Q_OBJECT

public:
    explicit TrainingForm(QWidget* parent = nullptr);
    ~TrainingForm() override;

    // Reads every case's documents and shows the instruction, or the total page of a complete
    // section. Cases that cannot be read are left out and reported together. False, silently,
    // when the section is invalid or no case could be read.
    bool setSection(Section const& section);
    QUuid sectionId() const;

    // Stores the answers typed but not entered, locally and in the shared folder. False, with the
    // tab to stay open, when the local store failed and the user did not agree to lose them.
    bool prepareToClose();

    // A store in the shared folder is running and has not yet run past its time: closing now
    // would leave the learner without word of it.
    bool isSendingAnswers() const;
    // Shows that the form closes once its answers are sent.
    void showClosingNote();

signals:
    void savedSolution(Solution solution);
    // isSendingAnswers() has become false.
    void answersSent();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void showSelectedPage();
    void showPageOf(QListWidgetItem* item);
    void startWithFirstCase();
    void toMentorAnswer(QListWidgetItem* caseItem);
    void backToQuestion(QListWidgetItem* caseItem);
    void next(QListWidgetItem* caseItem);
    void transferSolution();
    void createSolutionArchive(QString path);
    void addTextsOf(QWidget* page);

private:
    // The list's icon of that name from the client's resources.
    QIcon listIcon(char const* name) const;

    // Where a loaded case's pages are in the stacked widget, and the case after it in the list.
    struct CasePages {
        int questionIndex = -1;
        int mentorAnswerIndex = -1;
        QListWidgetItem* nextItem = nullptr;
    };

    void removeCasePages();
    QListWidgetItem* addCase(Case const& c, int number, QStringList& failures);
    void reportFailures(QStringList const& failures);
    void showTotal();
    void showQuestion(int index);
    void selectItem(QListWidgetItem* item);

    QList<QuestionPage*> questionPages() const;
    void storeEnteredAnswer(
        QuestionPage* page, MentorAnswerPage* mentorAnswerPage, QListWidgetItem* caseItem);
    void showRestoredAnswer(QListWidgetItem* caseItem);
    void showTransferState();
    void showTransferEnd(bool transferred, bool unlessEqual);
    void showSharedStoreFailure(bool savedLocally);
    // The mentor's feedback on the current answers: the case list's marks, the mentor answer
    // pages and the total page's count; what is shown is seen.
    void showFeedback();
    // The case's list icon: entered with feedback, entered, or not entered yet.
    void showCaseMark(QListWidgetItem* caseItem, FeedbackEntry const* feedback);

    Ui::TrainingForm* ui;
    Section section;
    // Made with the section.
    SectionAnswers* answers = nullptr;
    QMap<QListWidgetItem*, CasePages> casePages;
    QListWidgetItem* instructionItem = nullptr;
    QListWidgetItem* firstCaseItem = nullptr;
    QListWidgetItem* totalItem = nullptr;
    TotalPage* totalPage = nullptr;
    TextSizeControl* textSize = nullptr;
    mutable QHash<QString, QIcon> listIcons;
    bool splitterPlaced = false;
    QLabel* closingNote = nullptr;
};
