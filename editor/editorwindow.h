#pragma once

#include "caseimage.h"
#include "learnersanswers.h"
#include "sectionfolder.h"

#include <QMainWindow>
#include <QPointer>

class PreviewDialog;
class QAction;
class QListWidgetItem;
class QTimer;
class QTextDocument;
class RichTextEdit;
class SectionDraft;
class TrainingActions;

namespace Ui {
class EditorWindow;
}

// The organiser's section editor: the sections of one sections folder on the left (and the
// section files that do not open, with the reason), the open section on the right: its name,
// description and cases, each case's question and mentor's answer with their pictures, and the
// section's total document. Nothing is written before a save, except a chosen picture, which is
// copied into the section folder at once.
class EditorWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The dialogs of the menu end in these. Each first asks about unsaved changes; false when
    // the user kept them or the step failed (and was reported).
    bool openSectionsFolder(QString const& path);
    bool openSettingsFile(QString const& path);
    bool newSection(QString const& filePath);
    bool saveSection();
    bool saveSectionCopy(QString const& filePath);
    bool deleteSection();
    // What the editor was given to open at start: a sections folder, or a training's settings
    // file. False, after a warning, when it is neither.
    bool openGivenPath(QString const& path);
    // Opens the sections folder opened last, when it is still there; false otherwise.
    bool openRememberedFolder();

    QString sectionsFolder() const { return folder.path; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void askForNewSection();
    void askForSectionsFolder();
    void askForSettingsFile();
    void askForCopyPath();
    void undoLastChange();
    void redoLastChange();
    void showRestoredRecord(int caseIndex);
    void showCaseOfRemark(QListWidgetItem* item);
    // Opens a section file listed as not opening, when it reads as a record the editor can mend.
    void mendBrokenFile(QListWidgetItem* item);
    void showRestoredDocument(QTextDocument* document);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void makeHeading1();
    void makeHeading2();
    void makeParagraph();
    void toggleBulletList();
    void toggleNumberedList();
    void askForTable();
    void askForLink();
    void moveCaseUp();
    void moveCaseDown();
    void showPreview();
    void showAbout();

    void openSectionAtRow(int row);
    void showCaseAtRow(int row);
    void renameSection(QString const& text);
    void takeDescription();
    void renameCurrentCase(QString const& text);
    void setQuestionImage(CaseImage image);
    void setAnswerImage(CaseImage image);

    void updateTitle();

private:
    void nameDocumentEditors();
    void setUpActions();
    // Ctrl+Z and Ctrl+Y in the window's text fields undo the last change of the section, as the
    // toolbar does, rather than the field's own typing.
    void leaveUndoKeysToTheWindow();
    void placeWindow();
    void showIconOnly(QAction* action);
    // The folder a folder dialog starts in: the open one, else the one opened last.
    QString startFolder() const;
    void connectWidgets();
    // True when there is nothing unsaved, or the user saved it or let it go.
    bool settleUnsavedChanges();
    void showFolder(QString const& selectedFile);
    void openSection(Section const& section);
    void offerFreshId();
    // The learners' work in the shared solutions folder of the training of the sections folder.
    LearnersAnswers readAnswers() const;
    // True when the save may go on: nothing that learners saw changes, nobody has answered, or
    // the organiser said yes to saving over their answers.
    bool confirmChangeOfAnsweredSection();
    void showSection();
    void closeSection();
    void detachDocuments();
    void fillCaseList(int selected);
    void showCase(int index);
    void addCase();
    void removeCase();
    void moveCase(int by);
    void showProblems();
    // A path for a new section file inside the sections folder, or null after a warning.
    QString newSectionFilePath(QString const& filePath);
    RichTextEdit* currentTextEdit() const;
    void warn(QString const& title, QString const& text);

    Ui::EditorWindow* ui;
    SectionDraft* draft;
    QTimer* remarksTimer;
    SectionFolder folder;
    bool hasSection = false;
    bool showing = false;
    QPointer<PreviewDialog> preview;
    TrainingActions* training;
};
