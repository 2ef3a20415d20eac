#pragma once

#include "reviewboard.h"

#include <QList>
#include <QWidget>
#include <functional>

class QCloseEvent;

namespace Ui {
class ReviewWindow;
}

// The mentor's review window: a training's entered answers by case (all learners' answers to one
// case under its question and mentor's answer) or by learner (one learner's answers to a section),
// each with a verdict and a comment that are saved to the organiser's review store and sent to the
// learners on "Отправить отзывы". The learner's text is never changed. A comment being written is
// never lost unasked: moving to another answer or closing asks first.
class ReviewWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReviewWindow(QWidget* parent = nullptr);
    ~ReviewWindow() override;

    // Asks for a training's settings file, starting in `startFolder`, and opens a review window
    // on it beside `parent`; the window deletes itself when closed.
    static void askAndOpen(QWidget* parent, QString const& startFolder);

    // Starts reading the training of the settings file `settingsPath` on a thread of its own; the
    // window shows that it is loading until it is read, and warns and closes when it does not
    // read. False when a loading is already running.
    bool openTraining(QString const& settingsPath);
    bool isLoading() const { return m_loading != Loading::None; }
    ReviewBoard& board() { return m_board; }
    // The answers the list shows now.
    QList<ReviewItem> const& shownItems() const { return m_items; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Saved {
        Done,
        // Saved beside another organiser's text: the organiser must look.
        Conflict,
        Failed,
    };
    enum class Loading {
        None,
        Training,
        Collected,
        Store,
        // The answer documents of the view chosen.
        Answers,
    };
    void connectWidgets();
    void showLoading();
    void showLoaded(QString const& problem);
    void closeIfAskedWhileSaving();
    void fillSections();
    void fillChoices();
    void fillGroups();
    void fillList(int selected = 0);
    void showItem(int row);
    void showCaseTexts();
    void showConflict(ReviewItem const& item);
    void updateListItem(int row);
    void updateStatus(QString const& text = QString());
    void updateBank();

    // Each first settles an unsaved review; a refused move puts the choice back.
    void chooseSection(int index);
    void chooseView();
    void chooseCase(int index);
    void chooseLearner(int index);
    void chooseFilter();
    void chooseRow(int row);

    Verdict shownVerdict() const;
    void showVerdict(Verdict verdict);
    bool isReviewChanged() const;
    // True when nothing is unsaved, or the organiser saved it or let it go.
    bool settleUnsavedReview();
    // Settles an unsaved review before the organiser moves to another choice; when the organiser
    // stays, `putChoiceBack` shows the choice as it was, without it counting as a new one.
    bool mayMoveOn(std::function<void()> const& putChoiceBack);
    Saved saveShown();
    void save();
    void saveAndNext();
    void next();
    void keepFirst();
    void keepSecond();
    void settle(bool takeSecond);
    void insertBankComment();
    void chooseStoreFolder();
    void addCollectedFolder();
    void send();
    void saveFeedbackPdf();
    void showSending(ReviewSending const& sending);
    void warn(QString const& title, QString const& text);
    void inform(QString const& title, QString const& text);

    Ui::ReviewWindow* ui;
    ReviewBoard m_board;
    QList<ReviewItem> m_items;
    int m_row = -1;
    // What the choices were, to put back when the organiser keeps an unsaved review.
    int m_sectionIndex = -1;
    int m_caseIndex = -1;
    int m_learnerIndex = -1;
    bool m_byCase = true;
    ReviewFilter m_filter;
    bool m_filling = false;
    // The row to choose once the view's answers are read.
    int m_rowAfterReading = 0;
    Loading m_loading = Loading::None;
    // Closing was asked for while a save waited: the window closes after it.
    bool m_closeAfterSave = false;
};
