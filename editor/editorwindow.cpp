/*
 * Builds the editor's main window and carries data both ways between its widgets and the section
 * draft. Typing, chosen pictures and case commands go into the draft, and the draft's signals
 * bring undone changes, the modified mark and the delayed remarks back to the widgets. The flag
 * `showing` is set while the window itself fills widgets, so that the signals this causes are not
 * taken for the user's edits. A row of the case list is also the case's index in the draft, so
 * adding, removing or moving a case refills the list. Documents belong to the draft and must leave
 * the editors before it deletes them.
 */
#include "editorwindow.h"

#include "ui_editorwindow.h"

#include "aboutbox.h"
#include "accessiblescrollarea.h"
#include "desktophelpers.h"
#include "documenteditor.h"
#include "editormemory.h"
#include "editortexts.h"
#include "pastefilter.h"
#include "previewdialog.h"
#include "reviewwindow.h"
#include "richtextedit.h"
#include "sectionchecks.h"
#include "sectiondraft.h"
#include "tablesizedialog.h"
#include "training/trainingactions.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

namespace {
int const shrinkingMinimumHeight = 44;
// Each change restarts the wait: changes at 0, 300 and 600 ms lead to one check, at about 1000 ms.
int const remarksDelayMs = 400;

// Qt first offers a shortcut key to the focused widget as ShortcutOverride, and sends it on as
// KeyPress if the widget claims it, so both types are tested. The type test must come before the
// cast, because other events are not QKeyEvent objects.
bool isUndoKey(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

// Keeps a text field's own undo from Ctrl+Z and Ctrl+Y: the window's actions take them.
class UndoKeysToWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUndoKey(event))
            return QObject::eventFilter(watched, event);
        // Not taken by the field, so the shortcut goes to the window's action.
        event->ignore();
        // True ends the delivery here. With false the field would still receive the event and
        // could claim the key for its own undo.
        return true;
    }
};
} // namespace

// The order of the steps matters: setupUi creates the widgets that all later steps use, and the
// connections are in place before closeSection brings the window into its state without a section.
// The function given to TrainingActions returns true at once for the folder already open, so
// openSectionsFolder runs only for a different one.
EditorWindow::EditorWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::EditorWindow)
    , draft(new SectionDraft(this))
    , remarksTimer(new QTimer(this))
    , training(new TrainingActions(this, [this](QString const& path) {
        // A training whose settings were saved again keeps its folder and what is being edited.
        return QDir(path).absolutePath() == folder.path || openSectionsFolder(path);
    }))
{
    // Before the first scroll area is made: an object keeps the interface it was first given.
    AccessibleScrollArea::install();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/editor/appicon64.png")));
    // The second pane takes most of the space gained when the window grows: four parts of five in
    // the main splitter, three of four in the case splitter.
    ui->mainSplitter->setStretchFactor(0, 1);
    ui->mainSplitter->setStretchFactor(1, 4);
    ui->caseSplitter->setStretchFactor(0, 1);
    ui->caseSplitter->setStretchFactor(1, 3);
    ui->totalEditor->setPictureAllowed(false);
    nameDocumentEditors();
    setUpActions();
    leaveUndoKeysToTheWindow();
    connectWidgets();
    connect(draft, &SectionDraft::modificationChanged, this, &EditorWindow::updateTitle);
    closeSection();
    placeWindow();
}

// Sets the minimum heights first, because a window cannot be resized below what its contents
// demand. The default size comes next, and a remembered geometry, if there is one, then replaces
// it.
void EditorWindow::placeWindow()
{
    // Below Qt's 70 pixels for a scroll area, so that the whole window fits a laptop's screen
    // (defaultEditorWindowSize); both still show two lines and scroll.
    for (QWidget* shrinking :
        { static_cast<QWidget*>(ui->problemList), static_cast<QWidget*>(ui->descriptionEdit) })
        shrinking->setMinimumHeight(shrinkingMinimumHeight);
    // Null when there is no screen; the size from the form then stays.
    QScreen const* const screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        resize(defaultEditorWindowSize(screen->availableGeometry().size()));
    QByteArray const geometry = EditorMemory::windowGeometry();
    // Qt moves a remembered window that would lie off the screens of today back onto one.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

EditorWindow::~EditorWindow()
{
    // The draft, made before the widgets, goes before them.
    detachDocuments();
    // Frees only the structure of pointers; the widgets are the window's children and go with its
    // base class. detachDocuments reaches the editors through these pointers, so it has to run
    // before this line.
    delete ui;
}

// The three editors are alike; a screen reader tells them apart by their tabs' titles.
void EditorWindow::nameDocumentEditors()
{
    for (DocumentEditor* editor : { ui->questionEditor, ui->answerEditor, ui->totalEditor })
        editor->textEdit()->setAccessibleName(ui->documentTabs->tabText(ui->documentTabs->indexOf(editor)));
}

// Runs after setupUi, since it needs the actions and their toolbar buttons to exist.
void EditorWindow::setUpActions()
{
    QStyle* const s = style();
    ui->newSectionAction->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ui->openFolderAction->setIcon(s->standardIcon(QStyle::SP_DirOpenIcon));
    ui->saveAction->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui->undoAction->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    ui->redoAction->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    // Until there is a change to undo (the draft's undo stack says so from then on).
    ui->undoAction->setEnabled(false);
    ui->redoAction->setEnabled(false);
    ui->previewAction->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    // The file buttons and the formatting buttons show only icons (the formatting ones drawn by
    // scripts/make-icons: the letters of a Russian word processor, Ж, К, Ч, and the rest), their
    // names as tooltips, so that the toolbar keeps room for the preview.
    for (QAction* action : { ui->newSectionAction, ui->openFolderAction })
        showIconOnly(action);
    QList<QPair<QAction*, char const*>> const formatting { { ui->boldAction, "bold" },
        { ui->italicAction, "italic" }, { ui->underlineAction, "underline" },
        { ui->heading1Action, "heading1" }, { ui->heading2Action, "heading2" },
        { ui->paragraphAction, "paragraph" }, { ui->bulletListAction, "bullet-list" },
        { ui->numberedListAction, "numbered-list" }, { ui->tableAction, "table" },
        { ui->linkAction, "link" } };
    for (auto const& [action, icon] : formatting) {
        // The word from the table becomes part of a resource name: "bold" gives
        // ":/editor/format-bold.png". A new entry needs a picture of the matching name.
        action->setIcon(QIcon(QStringLiteral(":/editor/format-%1.png").arg(QLatin1String(icon))));
        showIconOnly(action);
    }
}

// On the toolbar as its icon, with its name and shortcut as the tooltip.
void EditorWindow::showIconOnly(QAction* action)
{
    // U+2026 is the ellipsis that menu texts carry when a dialog follows; the tooltip drops it.
    // text() returns a copy, so the menu keeps its own.
    QString const name = action->text().remove(QChar(0x2026));
    // Both values go into one arg call, so a percent sign in the name is not mistaken for the next
    // marker. An action named "Ссылка…" with Ctrl+K would get "Ссылка (Ctrl+K)".
    action->setToolTip(action->shortcut().isEmpty()
            ? name
            : EditorTexts::buttonTip().arg(name, action->shortcut().toString(QKeySequence::NativeText)));
    // An action that is not on the toolbar has no widget there; the cast then gives null and only
    // the tooltip is set.
    if (auto* button = qobject_cast<QToolButton*>(ui->toolBar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// One filter object serves all six fields, as it keeps no state of its own; the window is its
// parent and deletes it. A text field added to the window later must be listed here, or Ctrl+Z in
// it undoes only that field's typing.
void EditorWindow::leaveUndoKeysToTheWindow()
{
    auto* const filter = new UndoKeysToWindow(this);
    for (QWidget* field :
        std::initializer_list<QWidget*> { ui->nameEdit, ui->descriptionEdit, ui->caseNameEdit,
            ui->questionEditor->textEdit(), ui->answerEditor->textEdit(), ui->totalEditor->textEdit() })
        field->installEventFilter(filter);
}

void EditorWindow::connectWidgets()
{
    connect(ui->newTrainingAction, &QAction::triggered, training, &TrainingActions::askForNewTraining);
    connect(ui->trainingSettingsAction, &QAction::triggered, training, &TrainingActions::askForSettings);
    connect(ui->newSectionAction, &QAction::triggered, this, &EditorWindow::askForNewSection);
    connect(ui->openFolderAction, &QAction::triggered, this, &EditorWindow::askForSectionsFolder);
    connect(ui->openSettingsAction, &QAction::triggered, this, &EditorWindow::askForSettingsFile);
    // The settings file usually lies in the folder above the sections folder.
    connect(ui->reviewAction, &QAction::triggered, this, [this]() {
        ReviewWindow::askAndOpen(
            this, folder.path.isEmpty() ? QString() : folder.path + QStringLiteral("/.."));
    });
    connect(ui->saveAction, &QAction::triggered, this, &EditorWindow::saveSection);
    connect(ui->saveAsAction, &QAction::triggered, this, &EditorWindow::askForCopyPath);
    connect(ui->deleteSectionAction, &QAction::triggered, this, &EditorWindow::deleteSection);
    // Quitting goes through close(), so closeEvent still asks about unsaved changes.
    connect(ui->quitAction, &QAction::triggered, this, &EditorWindow::close);
    connect(ui->undoAction, &QAction::triggered, this, &EditorWindow::undoLastChange);
    connect(ui->redoAction, &QAction::triggered, this, &EditorWindow::redoLastChange);
    // The stack reports only changes of its state, which is why setUpActions gives both actions
    // their first, disabled state.
    connect(draft->undoStack(), &QUndoStack::canUndoChanged, ui->undoAction, &QAction::setEnabled);
    connect(draft->undoStack(), &QUndoStack::canRedoChanged, ui->redoAction, &QAction::setEnabled);
    connect(draft, &SectionDraft::recordRestored, this, &EditorWindow::showRestoredRecord);
    connect(draft, &SectionDraft::documentRestored, this, &EditorWindow::showRestoredDocument);
    connect(ui->boldAction, &QAction::triggered, this, &EditorWindow::toggleBold);
    connect(ui->italicAction, &QAction::triggered, this, &EditorWindow::toggleItalic);
    connect(ui->underlineAction, &QAction::triggered, this, &EditorWindow::toggleUnderline);
    connect(ui->heading1Action, &QAction::triggered, this, &EditorWindow::makeHeading1);
    connect(ui->heading2Action, &QAction::triggered, this, &EditorWindow::makeHeading2);
    connect(ui->paragraphAction, &QAction::triggered, this, &EditorWindow::makeParagraph);
    connect(ui->bulletListAction, &QAction::triggered, this, &EditorWindow::toggleBulletList);
    connect(ui->numberedListAction, &QAction::triggered, this, &EditorWindow::toggleNumberedList);
    connect(ui->tableAction, &QAction::triggered, this, &EditorWindow::askForTable);
    connect(ui->linkAction, &QAction::triggered, this, &EditorWindow::askForLink);
    connect(ui->addCaseAction, &QAction::triggered, this, &EditorWindow::addCase);
    connect(ui->removeCaseAction, &QAction::triggered, this, &EditorWindow::removeCase);
    connect(ui->moveUpAction, &QAction::triggered, this, &EditorWindow::moveCaseUp);
    connect(ui->moveDownAction, &QAction::triggered, this, &EditorWindow::moveCaseDown);
    connect(ui->previewAction, &QAction::triggered, this, &EditorWindow::showPreview);
    connect(ui->aboutAction, &QAction::triggered, this, &EditorWindow::showAbout);

    connect(ui->addCaseButton, &QPushButton::clicked, this, &EditorWindow::addCase);
    connect(ui->removeCaseButton, &QPushButton::clicked, this, &EditorWindow::removeCase);
    connect(ui->moveUpButton, &QPushButton::clicked, this, &EditorWindow::moveCaseUp);
    connect(ui->moveDownButton, &QPushButton::clicked, this, &EditorWindow::moveCaseDown);

    connect(ui->sectionList, &QListWidget::currentRowChanged, this, &EditorWindow::openSectionAtRow);
    connect(ui->brokenList, &QListWidget::itemActivated, this, &EditorWindow::mendBrokenFile);
    connect(ui->problemList, &QListWidget::itemActivated, this, &EditorWindow::showCaseOfRemark);
    // The remarks follow the typing, once it pauses: the check reads the pictures from the disk.
    remarksTimer->setSingleShot(true);
    remarksTimer->setInterval(remarksDelayMs);
    connect(remarksTimer, &QTimer::timeout, this, &EditorWindow::showProblems);
    // Starting a timer that already runs begins its interval anew, which is what makes the check
    // wait for a pause. QOverload picks the start() without arguments from its overloads.
    connect(draft, &SectionDraft::contentChanged, remarksTimer, QOverload<>::of(&QTimer::start));
    connect(ui->caseList, &QListWidget::currentRowChanged, this, &EditorWindow::showCaseAtRow);
    // textEdited comes only from the user's typing, not from setText, so renameSection needs no
    // check of `showing`. QPlainTextEdit offers only textChanged, which setPlainText also emits,
    // so takeDescription has to check it.
    connect(ui->nameEdit, &QLineEdit::textEdited, this, &EditorWindow::renameSection);
    connect(ui->descriptionEdit, &QPlainTextEdit::textChanged, this, &EditorWindow::takeDescription);
    connect(ui->caseNameEdit, &QLineEdit::textEdited, this, &EditorWindow::renameCurrentCase);
    connect(ui->questionEditor, &DocumentEditor::imageChanged, this, &EditorWindow::setQuestionImage);
    connect(ui->answerEditor, &DocumentEditor::imageChanged, this, &EditorWindow::setAnswerImage);
}

// An ignored close event keeps the window open. The geometry is stored only once closing is
// certain.
void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    EditorMemory::setWindowGeometry(saveGeometry());
    event->accept();
}

void EditorWindow::showAbout()
{
    showAboutBox(this, { EditorTexts::aboutTitle(), EditorTexts::aboutPurpose() });
}

// A section named "Basics" gives "Basics[*] — Редактор разделов". Qt shows the [*] as an asterisk
// while the window is marked modified and leaves it out otherwise. A section without a name is
// shown by its file name.
void EditorWindow::updateTitle()
{
    QString title = EditorTexts::windowTitle();
    if (hasSection) {
        QString const name = draft->section().name;
        title = (name.isEmpty() ? QFileInfo(draft->filePath()).fileName() : name) + QStringLiteral("[*] — ")
            + title;
    }
    setWindowTitle(title);
    setWindowModified(hasSection && draft->isModified());
}

// Expects hasSection to be true already, because updateTitle at the end reads it.
void EditorWindow::showSection()
{
    // Without this, setPlainText below would reach takeDescription and write the text back to the
    // draft as if the user had typed it.
    showing = true;
    Section const section = draft->section();
    ui->sectionPanel->setEnabled(true);
    ui->nameEdit->setText(section.name);
    ui->descriptionEdit->setPlainText(section.description);
    ui->fileLabel->setText(QDir::toNativeSeparators(section.filePath));
    ui->totalEditor->setDocument(draft->totalDocument());
    showing = false;
    for (QAction* action : { ui->saveAction, ui->saveAsAction, ui->deleteSectionAction, ui->addCaseAction })
        action->setEnabled(true);
    // Comes after `showing` is cleared, since fillCaseList manages the flag itself. The first case
    // is selected, or none (-1) in a section without cases.
    fillCaseList(draft->caseCount() > 0 ? 0 : -1);
    updateTitle();
}

// hasSection turns false first, so that whatever the clearing sets off finds no section to change.
// The undo actions are not touched here, as they follow the draft's undo stack.
void EditorWindow::closeSection()
{
    hasSection = false;
    showing = true;
    ui->sectionPanel->setEnabled(false);
    ui->nameEdit->clear();
    ui->descriptionEdit->clear();
    ui->fileLabel->clear();
    ui->caseList->clear();
    ui->problemList->clear();
    showing = false;
    detachDocuments();
    for (QAction* action : { ui->saveAction, ui->saveAsAction, ui->deleteSectionAction, ui->addCaseAction })
        action->setEnabled(false);
    updateTitle();
}

void EditorWindow::detachDocuments()
{
    // An editor must never show a document that the draft is about to delete.
    showCase(-1);
    // The total document belongs to no case, so showCase does not take it off.
    ui->totalEditor->setDocument(nullptr);
}

// Rebuilds the whole list from the draft and selects the given row, or none for -1. Callers pass a
// row that exists after their change.
void EditorWindow::fillCaseList(int selected)
{
    // clear() may report that the current row is gone; showCaseAtRow must not act on that while
    // the list is half built.
    showing = true;
    ui->caseList->clear();
    for (int i = 0; i < draft->caseCount(); ++i)
        ui->caseList->addItem(draft->caseAt(i).record.name);
    showing = false;
    ui->caseList->setCurrentRow(selected);
    // Not left to the signal of setCurrentRow: with -1 the row is already -1 after clear(),
    // nothing is reported, and the editors would keep the previous case.
    showCase(selected);
}

// Shows one case, or empties and disables the case's widgets when the index is outside the draft's
// cases. `showing` is a plain flag, not a counter: it is false on return, so a caller cannot rely
// on it staying set across this call.
void EditorWindow::showCase(int index)
{
    bool const valid = index >= 0 && index < draft->caseCount();
    showing = true;
    ui->caseNameEdit->setEnabled(valid);
    ui->caseNameEdit->setText(valid ? draft->caseAt(index).record.name : QString());
    ui->questionEditor->setDocument(valid ? draft->caseAt(index).question : nullptr);
    ui->answerEditor->setDocument(valid ? draft->caseAt(index).answer : nullptr);
    ui->questionEditor->setImage(
        draft->dir(), valid ? draft->caseAt(index).record.questionImage : CaseImage());
    ui->answerEditor->setImage(draft->dir(), valid ? draft->caseAt(index).record.answerImage : CaseImage());
    showing = false;
    // The first case cannot go up nor the last one down. Of three cases, index 0 can only move
    // down, index 1 both ways, index 2 only up. Menu actions and buttons get the same state.
    int const count = draft->caseCount();
    ui->removeCaseButton->setEnabled(valid);
    ui->moveUpButton->setEnabled(valid && index > 0);
    ui->moveDownButton->setEnabled(valid && index < count - 1);
    ui->removeCaseAction->setEnabled(valid);
    ui->moveUpAction->setEnabled(valid && index > 0);
    ui->moveDownAction->setEnabled(valid && index < count - 1);
    ui->previewAction->setEnabled(valid);
}

void EditorWindow::showCaseAtRow(int row)
{
    if (!showing)
        showCase(row);
}

void EditorWindow::renameSection(QString const& text)
{
    draft->setName(text);
}

// Reacts to every change of the field, including those the window makes, so it passes on only what
// was typed into an open section.
void EditorWindow::takeDescription()
{
    if (!showing && hasSection)
        draft->setDescription(ui->descriptionEdit->toPlainText());
}

void EditorWindow::renameCurrentCase(QString const& text)
{
    int const row = ui->caseList->currentRow();
    if (row < 0)
        return;
    draft->renameCase(row, text);
    // Changes the one list item in place. Refilling the list would set the name field's text again
    // in the middle of typing and move its cursor.
    ui->caseList->item(row)->setText(text);
}

// The check of `showing` keeps a picture that showCase is just putting into the editor from being
// recorded as the user's choice.
void EditorWindow::setQuestionImage(CaseImage image)
{
    int const row = ui->caseList->currentRow();
    if (!showing && row >= 0)
        draft->setQuestionImage(row, image);
}

void EditorWindow::setAnswerImage(CaseImage image)
{
    int const row = ui->caseList->currentRow();
    if (!showing && row >= 0)
        draft->setAnswerImage(row, image);
}

void EditorWindow::addCase()
{
    if (!hasSection)
        return;
    int const index = draft->addCase(EditorTexts::newCaseName());
    // A negative index means that no free document names were found for the case; there is then no
    // new case to show.
    if (index < 0) {
        warn(EditorTexts::noCaseNameTitle(), EditorTexts::noCaseNamesText());
        return;
    }
    fillCaseList(index);
    ui->caseNameEdit->setFocus();
    // The preset name is selected, so the first key typed replaces it.
    ui->caseNameEdit->selectAll();
}

void EditorWindow::removeCase()
{
    int const row = ui->caseList->currentRow();
    if (row < 0)
        return;
    QString const text = EditorTexts::removeCaseText().arg(draft->caseAt(row).record.name);
    // "No" is the default button, so Enter pressed by habit does not remove the case. Closing the
    // box does not remove it either: only Yes goes on.
    if (showMessageBox(this, QMessageBox::Question, EditorTexts::removeCaseTitle(), text,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The case's documents stay with the draft for an undo; the afterword stays shown.
    draft->removeCase(row);
    // Selects the case that moved into the freed row, or the new last one. Removing row 2 of three
    // cases gives min(2, 1) = 1; removing the only case gives min(0, -1) = -1, which empties the
    // editors.
    fillCaseList(qMin(row, draft->caseCount() - 1));
}

// Moves the current case by the given step and keeps it selected in its new place. A step past
// either end does nothing: from row 0, -1 leads to -1 and is refused.
void EditorWindow::moveCase(int by)
{
    int const row = ui->caseList->currentRow();
    int const to = row + by;
    if (row < 0 || to < 0 || to >= draft->caseCount())
        return;
    draft->moveCase(row, to);
    fillCaseList(to);
}

void EditorWindow::moveCaseUp()
{
    moveCase(-1);
}

void EditorWindow::moveCaseDown()
{
    moveCase(1);
}

void EditorWindow::showPreview()
{
    int const row = ui->caseList->currentRow();
    if (row < 0)
        return;
    // At most one preview is open. The QPointer becomes null when a closed preview deletes itself,
    // and deleting null does nothing, so this line works whether or not the old one is still
    // there.
    delete preview;
    preview = new PreviewDialog(this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    SectionDraft::DraftCase const& c = draft->caseAt(row);
    // The HTML is taken from the documents being edited, so unsaved typing shows up. It is a
    // snapshot: later changes need a new preview.
    preview->showCase(draft->dir(), c.record, c.question->toHtml(), c.answer->toHtml());
    preview->show();
}

void EditorWindow::showProblems()
{
    // A direct call makes a check that is still waiting needless. If the wait ends after the
    // section was closed, the list is just left empty.
    remarksTimer->stop();
    ui->problemList->clear();
    if (!hasSection)
        return;
    for (SectionRemark const& remark :
        sectionRemarks(draft->sectionAsSaved(), draft->documentsAsSaved(), folder)) {
        // Giving the list as parent appends the item and hands it over; clear() deletes it at the
        // next check.
        auto* item = new QListWidgetItem(remark.text, ui->problemList);
        item->setToolTip(QDir::toNativeSeparators(remark.filePath));
        item->setData(Qt::UserRole, remark.caseNumber);
    }
}

void EditorWindow::showCaseOfRemark(QListWidgetItem* item)
{
    // Case numbers in remarks count from 1 and rows from 0, so number 3 leads to row 2, and 0
    // gives -1, which no case has. The upper bound matters too: the remarks lag behind the
    // editing, and a case they name may have been removed since.
    int const row = item->data(Qt::UserRole).toInt() - 1;
    if (row < 0 || row >= draft->caseCount())
        return;
    ui->caseList->setCurrentRow(row);
    ui->caseNameEdit->setFocus();
}

// The target of all formatting commands: the text of the tab in front, or null when that tab is no
// document editor or its text is read-only. Callers must check for null and then do nothing.
RichTextEdit* EditorWindow::currentTextEdit() const
{
    auto* editor = qobject_cast<DocumentEditor*>(ui->documentTabs->currentWidget());
    if (editor == nullptr || editor->textEdit()->isReadOnly())
        return nullptr;
    return editor->textEdit();
}

void EditorWindow::undoLastChange()
{
    if (hasSection)
        draft->undo();
}

void EditorWindow::redoLastChange()
{
    if (hasSection)
        draft->redo();
}

// Brings the fields and the case list in line with the draft after an undo or redo. A negative
// caseIndex names no case, and the current row is kept.
void EditorWindow::showRestoredRecord(int caseIndex)
{
    Section const section = draft->section();
    showing = true;
    // Only a text that differs is set: setting the same text again would still move the cursor and
    // drop the selection.
    if (ui->nameEdit->text() != section.name)
        ui->nameEdit->setText(section.name);
    if (ui->descriptionEdit->toPlainText() != section.description)
        ui->descriptionEdit->setPlainText(section.description);
    showing = false;
    int const row = caseIndex >= 0 ? caseIndex : ui->caseList->currentRow();
    // The change may have altered the number of cases, so the row is capped at the last one: row 3
    // with three cases left becomes 2.
    fillCaseList(qMin(row, draft->caseCount() - 1));
    updateTitle();
}

// The undone typing is shown where it was: its case, its tab.
void EditorWindow::showRestoredDocument(QTextDocument* document)
{
    if (document == draft->totalDocument()) {
        ui->documentTabs->setCurrentWidget(ui->totalEditor);
        return;
    }
    // The document is recognised by its address, and its place in the draft gives the row. A
    // document that no case holds leaves the view as it is.
    for (int i = 0; i < draft->caseCount(); ++i) {
        SectionDraft::DraftCase const& c = draft->caseAt(i);
        if (c.question != document && c.answer != document)
            continue;
        // Changing the row runs showCaseAtRow, which loads that case into the editors before its
        // tab is brought to the front.
        if (ui->caseList->currentRow() != i)
            ui->caseList->setCurrentRow(i);
        ui->documentTabs->setCurrentWidget(c.question == document ? ui->questionEditor : ui->answerEditor);
        return;
    }
}

void EditorWindow::toggleBold()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->toggleBold();
}

void EditorWindow::toggleItalic()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->toggleItalic();
}

void EditorWindow::toggleUnderline()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->toggleUnderline();
}

void EditorWindow::makeHeading1()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->setHeading(1);
}

void EditorWindow::makeHeading2()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->setHeading(2);
}

void EditorWindow::makeParagraph()
{
    // Level 0 turns a heading back into ordinary text.
    if (RichTextEdit* edit = currentTextEdit())
        edit->setHeading(0);
}

void EditorWindow::toggleBulletList()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->toggleList(QTextListFormat::ListDisc);
}

void EditorWindow::toggleNumberedList()
{
    if (RichTextEdit* edit = currentTextEdit())
        edit->toggleList(QTextListFormat::ListDecimal);
}

void EditorWindow::askForTable()
{
    // Looked up before the dialog opens, so the user is not asked for a size when there is no text
    // to put the table into.
    RichTextEdit* const edit = currentTextEdit();
    if (edit == nullptr)
        return;
    TableSizeDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        edit->insertTable(dialog.rows(), dialog.columns());
}

void EditorWindow::askForLink()
{
    RichTextEdit* const edit = currentTextEdit();
    if (edit == nullptr)
        return;
    bool accepted = false;
    // The field starts with the link under the cursor, so the same command adds, changes and
    // removes links. Spaces around a pasted address are trimmed.
    QString const href = QInputDialog::getText(this, EditorTexts::linkTitle(), EditorTexts::linkLabel(),
        QLineEdit::Normal, edit->linkAtCursor(), &accepted)
                             .trimmed();
    // Cancel and a cleared field both return an empty string; only this flag tells them apart. A
    // cleared field goes on to setLink and means no link.
    if (!accepted)
        return;
    // The empty address skips the check, as it is the way to remove a link. Any other address that
    // fails it is reported, and the text stays unchanged.
    if (!href.isEmpty() && !isDocumentLink(href)) {
        warn(EditorTexts::linkTitle(), EditorTexts::badLinkText().arg(href));
        return;
    }
    edit->setLink(href);
}

void EditorWindow::warn(QString const& title, QString const& text)
{
    showMessageBox(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
}
