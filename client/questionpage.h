#pragma once

#include "case.h"
#include "section.h"

#include <QWidget>

class AnswerDraft;
class AnswerSpelling;
class FolderDocument;
class QDateTime;
class QListWidgetItem;
struct Solution;

namespace Ui {
class QuestionPage;
}

// One case of the open section: its question with its picture, and the editor for the user's
// answer. "Ввести ответ" makes the answer final and read-only; the page saves nothing itself,
// it tells the form and writes its answer into a solution when asked. While the answer is not
// entered, typed text is kept in a draft on disk and brought back when the page opens again.
class QuestionPage : public QWidget {
    Q_OBJECT

public:
    // When the page makes its widgets: a form of many cases has each made as it is first shown
    // (or first needs them), its documents read and built all the same by setCase.
    enum class Tree { BuiltNow, BuiltWhenShown };

    explicit QuestionPage(QWidget* parent = nullptr, Tree tree = Tree::BuiltNow);
    ~QuestionPage() override;

    void setVisible(bool visible) override;

    // Shows the question and any answer saved in the local solution, first restoring the document
    // of a final answer from the other place when it is missing in one; a final answer whose text
    // is in neither place opens editable with a line that asks for it again. False, with nothing
    // changed, when the question document is missing or empty. A draft of a case not entered that
    // differs from the stored answer replaces it in the editor, counted as unsaved; a draft of an
    // entered case is removed.
    bool setCase(Section const& section, Case const& c);
    // The list item that the signals carry.
    void setItem(QListWidgetItem* item);
    bool isAnswered() const;
    // Whether the answer has changes that no writeAnswer has saved.
    bool isModified() const;
    // For a caller whose store of the written answer failed: the answer counts as unsaved again.
    void setModified(bool modified);
    // Writes the answer document into the solution's folder and puts the case's answer, final
    // once entered or else one version higher (below FinalVersion), into `solution`. A page not
    // entered writes nothing over a final answer. On failure `solution` and the modified state stay
    // as they were.
    bool writeAnswer(Solution& solution);
    // For a caller whose store of the answer succeeded: the draft is no longer needed.
    void discardDraft();
    void lockAnswer();
    void updateButtons();

signals:
    // The widgets were made, after the page had its case.
    void treeBuilt(QWidget* page);
    void enteredAnswer(QListWidgetItem* item);
    void requestedMentorAnswer(QListWidgetItem* item);

public slots:
    // Called right before the page is shown.
    void onPageOpened();

private slots:
    void on_answerEdit_textChanged();
    void on_enterButton_clicked();
    void on_toMentorAnswerButton_clicked();
    void onDraftSaved(QDateTime const& at);
    void onDraftSaveFailed();

private:
    // Makes the widgets once and shows in them what setCase took.
    void buildTree();
    void showCase();
    // True when the stored answer is final, its text found or not.
    bool loadSavedAnswer(Section const& section, Case const& c);
    void restoreDraft();
    // Makes the answer read-only and shows the way to the mentor's answer; the spelling marks stay.
    void lockEditor();
    void setAnswerHtml(QString const& html);
    void updateEnterButton();
    void updateWordCount();

    // Null until the widgets are made.
    Ui::QuestionPage* ui = nullptr;
    // The answer editor's document, made with the page so that the answer is read at once.
    FolderDocument* answerDocument = nullptr;
    // The question, built by setCase, until the widgets take it.
    FolderDocument* questionDocument = nullptr;
    // What the labels show once made.
    QString title;
    QString restoredDraftNote;
    bool lostAnswer = false;
    AnswerDraft* draft = nullptr;
    Section section;
    Case currentCase;
    QListWidgetItem* item = nullptr;
    bool answered = false;
    AnswerSpelling* spelling = nullptr;
    // The editor's plain text when it last changed.
    QString shownText;
};
