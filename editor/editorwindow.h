#pragma once

#include "caseimage.h"
#include "sectionfolder.h"

#include <QMainWindow>
#include <QPointer>

class PreviewDialog;
class RichTextEdit;
class SectionDraft;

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

    QString sectionsFolder() const { return folder.path; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_newSectionAction_triggered();
    void on_openFolderAction_triggered();
    void on_openSettingsAction_triggered();
    void on_saveAction_triggered();
    void on_saveAsAction_triggered();
    void on_deleteSectionAction_triggered();
    void on_quitAction_triggered();
    void on_undoAction_triggered();
    void on_redoAction_triggered();
    void on_boldAction_triggered();
    void on_italicAction_triggered();
    void on_underlineAction_triggered();
    void on_heading1Action_triggered();
    void on_heading2Action_triggered();
    void on_paragraphAction_triggered();
    void on_bulletListAction_triggered();
    void on_numberedListAction_triggered();
    void on_addCaseAction_triggered();
    void on_removeCaseAction_triggered();
    void on_moveUpAction_triggered();
    void on_moveDownAction_triggered();
    void on_previewAction_triggered();

    void on_addCaseButton_clicked();
    void on_removeCaseButton_clicked();
    void on_moveUpButton_clicked();
    void on_moveDownButton_clicked();

    void on_sectionList_currentRowChanged(int row);
    void on_caseList_currentRowChanged(int row);
    void on_nameEdit_textEdited(QString const& text);
    void on_descriptionEdit_textChanged();
    void on_caseNameEdit_textEdited(QString const& text);
    void on_questionEditor_imageChanged(CaseImage image);
    void on_answerEditor_imageChanged(CaseImage image);

    void updateTitle();

private:
    void setUpActions();
    // True when there is nothing unsaved, or the user saved it or let it go.
    bool settleUnsavedChanges();
    void showFolder(QString const& selectedFile);
    void openSection(Section const& section);
    void offerFreshId();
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
    SectionFolder folder;
    bool hasSection = false;
    bool showing = false;
    QPointer<PreviewDialog> preview;
};
