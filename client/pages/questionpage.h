#pragma once

#include "case.h"
#include "section.h"

#include <QWidget>

class AnswerDraft;
class AnswerSpelling;
class FolderDocument;
class QDateTime;
class QFont;
class QListWidgetItem;
class QTextDocument;

namespace Ui {
class QuestionPage;
}

// One case of the open section: its question with its picture, and the editor for the user's
// answer. "Ввести ответ" makes the answer final and read-only; the page writes no answer itself,
// it tells the form, and the section's answers (SectionAnswers) write its document when asked.
// While the answer is not entered, typed text is kept in a draft on disk and brought back when
// the page opens again.
class QuestionPage : public QWidget {
    Q_OBJECT

public:
    // When the page makes its widgets: a form of many cases has each made as it is first shown
    // (or first needs them), its documents read and built all the same by setCase.
    enum class Tree { BuiltNow, BuiltWhenShown };

    explicit QuestionPage(QWidget* parent = nullptr, Tree tree = Tree::BuiltNow);
    ~QuestionPage() override;

    void setVisible(bool visible) override;

    // Shows the question and any answer saved in the local solution, and has the document of a
    // final answer restored from the other place when it is missing in one (behind: a text that
    // comes back is shown then, restoredAnswer says so); a final answer whose text is in neither
    // place opens editable with a line that asks for it again. False, with nothing
    // changed, when the question document is missing or empty. A draft of a case not entered that
    // differs from the stored answer replaces it in the editor, counted as unsaved; a draft of an
    // entered case is removed.
    bool setCase(Section const& section, Case const& c);
    // The list item that the signals carry.
    void setItem(QListWidgetItem* item);
    bool isAnswered() const;
    // Whether the answer has changes that no written answer has saved.
    bool isModified() const;
    // For the writer of the answer: false once written; true again when its store failed.
    void setModified(bool modified);
    // The case whose answer the page edits.
    Case const& answerCase() const;
    // The answer as the editor holds it, and the font it is saved at: the editor's own, whatever
    // size the learner reads it at.
    QTextDocument* editedDocument();
    QFont answerFont();
    // For a caller whose store of the answer in `solutionFolder` succeeded: the draft there is
    // no longer needed.
    void discardDraft(QString const& solutionFolder);
    void lockAnswer();
    void updateButtons();

signals:
    // The widgets were made, after the page had its case.
    void treeBuilt(QWidget* page);
    void enteredAnswer(QListWidgetItem* item);
    void requestedMentorAnswer(QListWidgetItem* item);
    // The text of an entered answer, lost locally, came back from the shared folder.
    void restoredAnswer(QListWidgetItem* item);

public slots:
    // Called right before the page is shown.
    void onPageOpened();

private slots:
    void takeChangedText();
    void enterAnswer();
    void requestMentorAnswer();
    void onDraftSaved(QDateTime const& at);
    void onDraftSaveFailed();

private:
    // Makes the widgets once and shows in them what setCase took.
    void buildTree();
    void showCase();
    // True when the stored answer is final, its text found or not.
    bool loadSavedAnswer(Section const& section, Case const& c);
    void takeRestoredAnswer(Section const& section, Case const& c);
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
