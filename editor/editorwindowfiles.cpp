// The editor window's work with files: the sections folder, new sections, saving, copies and
// removal, and the questions about unsaved changes.

#include "editorwindow.h"
#include "ui_editorwindow.h"

#include "desktophelpers.h"
#include "editormemory.h"
#include "editortexts.h"
#include "fileutils.h"
#include "sectionchecks.h"
#include "sectiondraft.h"
#include "training/trainingactions.h"
#include "trainingsettings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

namespace {

// Matched without regard to case in newSectionFilePath: "unit" becomes "unit.kvs", while
// "unit.KVS" stays as typed.
QString const sectionSuffix = QStringLiteral(".kvs");

// For text shown to the organiser; paths that are stored, compared or handed to file calls keep
// Qt's forward slashes.
QString native(QString const& path)
{
    return QDir::toNativeSeparators(path);
}

// Gives one spelling per file for comparison, with symbolic links and ".." resolved. A file that
// does not exist has no canonical path, so a new section not yet on disk is compared by its
// absolute path instead of by an empty string, which would make two such files look equal.
QString samePath(QString const& path)
{
    QString const canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

// True means the caller may replace or close the draft. Nothing is reset here on Discard: the
// edits stay in the draft until the caller loads or closes over them, so call this last before
// that step and stop when it gives false.
bool EditorWindow::settleUnsavedChanges()
{
    if (!hasSection || !draft->isModified())
        return true;
    QString const name = draft->section().name;
    QMessageBox::StandardButton const answer
        = showMessageBox(this, QMessageBox::Question, EditorTexts::unsavedTitle(),
            EditorTexts::unsavedText().arg(name.isEmpty() ? QFileInfo(draft->filePath()).fileName() : name),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
            { { QMessageBox::Discard, EditorTexts::unsavedDiscardButton() } });
    // A save that fails, or that the organiser declines because learners have answered, gives
    // false as Cancel does, so the edits are not lost by going on.
    if (answer == QMessageBox::Save)
        return saveSection();
    return answer == QMessageBox::Discard;
}

void EditorWindow::askForSectionsFolder()
{
    QString const path
        = QFileDialog::getExistingDirectory(this, EditorTexts::openFolderTitle(), startFolder());
    if (!path.isEmpty())
        openSectionsFolder(path);
}

QString EditorWindow::startFolder() const
{
    return folder.path.isEmpty() ? EditorMemory::lastFolder() : folder.path;
}

// Anything that is not an existing file goes the folder way, so a path that leads nowhere ends in
// openSectionsFolder's warning.
bool EditorWindow::openGivenPath(QString const& path)
{
    if (QFileInfo(path).isFile())
        return openSettingsFile(path);
    return openSectionsFolder(path);
}

// The folder is tested here first, so that one that has gone since the last run is passed over
// without the warning openSectionsFolder would show at the start.
bool EditorWindow::openRememberedFolder()
{
    QString const path = EditorMemory::lastFolder();
    return !path.isEmpty() && QFileInfo(path).isDir() && openSectionsFolder(path);
}

void EditorWindow::askForSettingsFile()
{
    QString const path = QFileDialog::getOpenFileName(
        this, EditorTexts::openSettingsTitle(), startFolder(), EditorTexts::settingsFilter());
    if (!path.isEmpty())
        openSettingsFile(path);
}

bool EditorWindow::openSettingsFile(QString const& path)
{
    TrainingSettings settings(path);
    if (!settings.read() || settings.sectionsPath.isEmpty()) {
        warn(EditorTexts::openSettingsTitle(), EditorTexts::noSettingsText().arg(native(path)));
        return false;
    }
    // Set before the folder is opened, because readAnswers takes the current settings to find the
    // solutions folder.
    training->setCurrentSettings(QFileInfo(path).absoluteFilePath());
    // The client runs in the folder of its settings file, so relative paths start there.
    return openSectionsFolder(QFileInfo(path).dir().absoluteFilePath(settings.sectionsPath));
}

// The path is checked before the question about unsaved changes, so a wrong path costs the
// organiser no answer. Up to that question nothing has been changed: when false is returned, the
// folder and section shown before are still in place.
bool EditorWindow::openSectionsFolder(QString const& path)
{
    if (!QFileInfo(path).isDir()) {
        warn(EditorTexts::openFolderTitle(), EditorTexts::noFolderAtText().arg(native(path)));
        return false;
    }
    if (!settleUnsavedChanges())
        return false;
    closeSection();
    // Only the path is set here; the section lists still belong to the old folder until showFolder
    // scans the new one.
    folder.path = QDir(path).absolutePath();
    EditorMemory::setLastFolder(folder.path);
    showFolder(QString());
    return true;
}

// Reads the folder from disk again and rebuilds both lists, so it must follow every write or
// removal of a section file. `selectedFile` is found by its path; when it is empty or not among
// the sections, no row is selected.
void EditorWindow::showFolder(QString const& selectedFile)
{
    folder = SectionFolder::scan(folder.path);
    // While this is set, openSectionAtRow returns at once, so the changes of the current row made
    // by clearing, filling and selecting below cannot open a section or raise a question.
    showing = true;
    ui->folderLabel->setText(native(folder.path));
    ui->folderLabel->setToolTip(native(folder.path));
    ui->sectionList->clear();
    QDir const root(folder.path);
    int selected = -1;
    // One item is added for each section in the same order, since openSectionAtRow uses the row as
    // an index into folder.sections. Sorting or skipping items here would open the wrong section.
    for (Section const& section : qAsConst(folder.sections)) {
        QString const relative = native(root.relativeFilePath(section.filePath));
        auto* item = new QListWidgetItem(EditorTexts::sectionItemText().arg(section.name, relative));
        item->setToolTip(native(section.filePath));
        ui->sectionList->addItem(item);
        if (!selectedFile.isEmpty() && samePath(section.filePath) == samePath(selectedFile))
            selected = ui->sectionList->count() - 1;
    }
    ui->sectionList->setCurrentRow(selected);
    ui->brokenList->clear();
    for (BrokenSectionFile const& broken : qAsConst(folder.broken)) {
        auto* item = new QListWidgetItem(
            native(root.relativeFilePath(broken.filePath)) + QStringLiteral(": ") + broken.reason);
        item->setToolTip(broken.mendable ? EditorTexts::mendableTip().arg(native(broken.filePath))
                                         : native(broken.filePath));
        // The item's text is a relative path mixed with the reason, so the full path is kept
        // beside it for mendBrokenFile.
        item->setData(Qt::UserRole, broken.filePath);
        ui->brokenList->addItem(item);
    }
    showing = false;
    ui->newSectionAction->setEnabled(true);
}

void EditorWindow::openSectionAtRow(int row)
{
    // A row of -1 means that nothing is selected.
    if (showing || row < 0 || row >= folder.sections.size())
        return;
    // A copy, not a reference: settling the changes may save, and a save runs showFolder, which
    // replaces folder.sections.
    Section const section = folder.sections.at(row);
    // Choosing the section already open keeps the draft with its edits instead of loading the file
    // over them.
    if (hasSection && samePath(section.filePath) == samePath(draft->filePath()))
        return;
    if (!settleUnsavedChanges()) {
        // Back to the section still being edited.
        showFolder(draft->filePath());
        return;
    }
    openSection(section);
}

void EditorWindow::mendBrokenFile(QListWidgetItem* item)
{
    QString const filePath = item->data(Qt::UserRole).toString();
    Section section;
    section.filePath = filePath;
    bool freshId = false;
    // Both tests come before the question about unsaved changes, so a file that cannot be mended
    // leaves the open section alone and asks nothing.
    if (!SectionFolder::mayMend(folder.path, filePath) || !section.openForRepair(freshId)) {
        statusBar()->showMessage(EditorTexts::notMendableStatus());
        return;
    }
    // The repaired section is held in a local variable until here; on Cancel it is dropped and the
    // broken file stays as it was.
    if (!settleUnsavedChanges())
        return;
    openSection(section);
    // Written with the next save, as any change.
    if (freshId)
        draft->giveFreshId();
    ui->nameEdit->setFocus();
}

// The caller must have settled unsaved changes, for load replaces the draft without asking.
// Documents are detached before the draft changes, as in newSection. offerFreshId comes last, so
// its question appears over a section already shown.
void EditorWindow::openSection(Section const& section)
{
    detachDocuments();
    draft->load(section);
    hasSection = true;
    showSection();
    showProblems();
    offerFreshId();
}

// Reads the shared folder anew at each call and may wait up to LearnersAnswers::defaultTimeoutMs,
// so call it only when the answer matters. With no folder found, hasFolder() is false and
// learnersOf gives an empty list.
LearnersAnswers EditorWindow::readAnswers() const
{
    return LearnersAnswers::read(solutionsFolderFor(folder.path, training->currentSettings()));
}

// Of two sections with one id, the one without learners' answers should take a new id: the
// other keeps its learners' progress. Where that is the other section, its file is written at once.
void EditorWindow::offerFreshId()
{
    // The search uses the last scan of the folder, so showFolder must have run since the files
    // last changed.
    QList<Section> const same = folder.sameId(draft->section());
    if (same.isEmpty())
        return;
    Section const opened = draft->section();
    Section other = same.first();
    QString const otherFile = native(QDir(folder.path).relativeFilePath(other.filePath));
    LearnersAnswers const answers = readAnswers();
    int const ofOpened = answers.learnersOf(opened).size();
    int const ofOther = answers.learnersOf(other).size();
    // Stays when the solutions folder was not found or did not answer in time: zero learners then
    // means unknown, not none.
    QString answersText = EditorTexts::answersUnknownText();
    if (answers.hasFolder() && ofOpened > 0 && ofOther > 0)
        answersText
            = EditorTexts::answersOfBothText().arg(opened.name).arg(ofOpened).arg(other.name).arg(ofOther);
    else if (answers.hasFolder() && ofOpened + ofOther > 0)
        answersText = ofOpened > 0
            ? EditorTexts::answersOfOneText().arg(ofOpened).arg(opened.name, other.name)
            : EditorTexts::answersOfOneText().arg(ofOther).arg(other.name, opened.name);
    else if (answers.hasFolder())
        answersText = EditorTexts::answersOfNoneText();
    // With 3 learners here and 0 there, the other section gets the new id. With 3 and 2, 0 and 2,
    // 0 and 0, or no folder, the offer is for the opened one, which changes just the draft.
    bool const toOther = answers.hasFolder() && ofOpened > 0 && ofOther == 0;
    QString const question = toOther ? EditorTexts::freshIdForOtherText().arg(other.name, otherFile)
                                     : EditorTexts::freshIdForThisText().arg(opened.name);
    QString const text = EditorTexts::sameIdText().arg(opened.name, other.name, otherFile) + QLatin1Char(' ')
        + answersText + QLatin1Char(' ') + question;
    if (showMessageBox(this, QMessageBox::Question, EditorTexts::sameIdTitle(), text,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The new id lives in the draft until the next save; the file keeps the shared id until then.
    if (!toOther) {
        draft->giveFreshId();
        showProblems();
        return;
    }
    other.id = QUuid::createUuid();
    if (!other.save())
        warn(EditorTexts::sameIdTitle(), EditorTexts::otherIdFailedText().arg(native(other.filePath)));
    // `other` is a copy out of the last scan, so the folder is scanned again to bring its new id
    // into folder.sections. This runs after a failed write too, and the list then shows what the
    // disk holds.
    showFolder(draft->filePath());
    showProblems();
}

bool EditorWindow::confirmChangeOfAnsweredSection()
{
    // Asked first because it needs only the draft; the shared folder is not read for changes that
    // learners would not notice.
    if (!draft->changesWhatLearnersSaw())
        return true;
    // An absent solutions folder also counts as 0 learners, so the save then goes on without a
    // question.
    int const learners = readAnswers().learnersOf(draft->section()).size();
    if (learners == 0)
        return true;
    QString const name = draft->section().name;
    return showMessageBox(this, QMessageBox::Question, EditorTexts::answeredTitle(),
               EditorTexts::answeredText().arg(name).arg(learners), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
        == QMessageBox::Yes;
}

void EditorWindow::askForNewSection()
{
    // A new section goes into a sections folder, among the others, in a folder of its own.
    if (folder.path.isEmpty()) {
        QString const sections
            = QFileDialog::getExistingDirectory(this, EditorTexts::newSectionFolderTitle());
        // openSectionsFolder sets folder.path, which is used as the dialog's start folder below.
        if (sections.isEmpty() || !openSectionsFolder(sections))
            return;
    }
    QString const path = QFileDialog::getSaveFileName(
        this, EditorTexts::newSectionTitle(), folder.path, EditorTexts::sectionFilter());
    if (!path.isEmpty())
        newSection(path);
}

// Returns the absolute path with the suffix added, or a null string after telling the organiser
// why not; callers test isNull and show nothing more. It creates no file.
QString EditorWindow::newSectionFilePath(QString const& filePath)
{
    QString path = QFileInfo(filePath).absoluteFilePath();
    if (!path.endsWith(sectionSuffix, Qt::CaseInsensitive))
        path += sectionSuffix;
    QFileInfo const file(path);
    QDir const root(folder.path);
    // The relative path shows whether the file leads out: with the root "/s", "/s/a/unit.kvs"
    // gives "a/unit.kvs", but "/t/unit.kvs" gives "../t/unit.kvs" and is refused.
    if (folder.path.isEmpty() || pathInside(root, root.relativeFilePath(path)).isNull()) {
        warn(EditorTexts::newSectionTitle(),
            EditorTexts::outsideFolderText().arg(native(path), native(folder.path)));
        return QString();
    }
    // Tested after the suffix was added, so typing "unit" is refused when "unit.kvs" exists.
    if (file.exists()) {
        warn(EditorTexts::newSectionTitle(), EditorTexts::fileExistsText().arg(native(path)));
        return QString();
    }
    return path;
}

bool EditorWindow::newSection(QString const& filePath)
{
    // With no folder open, the file's own folder becomes the sections folder. This must come
    // before newSectionFilePath, which refuses an empty folder path.
    if (folder.path.isEmpty())
        folder.path = QFileInfo(filePath).absolutePath();
    QString const path = newSectionFilePath(filePath);
    if (path.isNull() || !settleUnsavedChanges())
        return false;
    detachDocuments();
    // The section is first named after its file, without the last suffix: "unit.1.kvs" gives
    // "unit.1".
    draft->create(path, QFileInfo(path).completeBaseName());
    hasSection = true;
    showSection();
    // Covers the folder path taken from the file above, which has not been scanned yet; the scan
    // also sets the folder label and enables the action for new sections.
    if (ui->sectionList->count() == 0 && folder.sections.isEmpty())
        showFolder(QString());
    ui->nameEdit->setFocus();
    ui->nameEdit->selectAll();
    return true;
}

// False covers no open section, a declined question and a failed write. settleUnsavedChanges and
// saveSectionCopy stop on it, so it must not be returned for a save that went through.
bool EditorWindow::saveSection()
{
    if (!hasSection || !confirmChangeOfAnsweredSection())
        return false;
    SectionDraft::SaveResult const result = draft->save();
    if (!result.ok()) {
        // A name leading out is quoted as the section file holds it, so that the organiser finds
        // it there; a file that could not be written is a path, shown as the system writes paths.
        bool const outside = result.failure == SectionDraft::SaveResult::Outside;
        QString const text = outside ? EditorTexts::nameOutsideText() : EditorTexts::writeFailedText();
        warn(EditorTexts::saveTitle(), text.arg(outside ? result.filePath : native(result.filePath)));
        return false;
    }
    showFolder(draft->filePath());
    // Must run before the count below, which is read from the list it fills. Problems do not stop
    // a save; they only change the status text.
    showProblems();
    int const problems = ui->problemList->count();
    statusBar()->showMessage(
        problems == 0 ? EditorTexts::savedStatus() : EditorTexts::savedWithProblemsStatus().arg(problems));
    return true;
}

void EditorWindow::askForCopyPath()
{
    QString const path = QFileDialog::getSaveFileName(
        this, EditorTexts::saveCopyTitle(), folder.path, EditorTexts::sectionFilter());
    if (!path.isEmpty())
        saveSectionCopy(path);
}

bool EditorWindow::saveSectionCopy(QString const& filePath)
{
    if (!hasSection)
        return false;
    // The target is checked before anything is saved, so a refused name leaves the original file
    // untouched.
    QString const path = newSectionFilePath(filePath);
    // The copy is made from the files, so they must hold what the editor shows.
    if (path.isNull() || (draft->isModified() && !saveSection()))
        return false;
    Section source = draft->section();
    // A copy with the same id would mix the learners' answers of the two sections.
    source.id = QUuid::createUuid();
    // Failure is told by an invalid section, not by an exception or a flag.
    Section const copy = source.saveAs(path);
    if (!copy.isValid()) {
        warn(EditorTexts::saveCopyTitle(), EditorTexts::copyFailedText().arg(native(path)));
        return false;
    }
    // Scanned before the copy is opened, so that offerFreshId searches a list that already holds
    // it. From here on the editor works on the copy.
    showFolder(copy.filePath);
    openSection(copy);
    return true;
}

// Unsaved edits are not asked about separately: agreeing to the deletion gives them up as well.
bool EditorWindow::deleteSection()
{
    if (!hasSection)
        return false;
    QString const name = draft->section().name;
    if (showMessageBox(this, QMessageBox::Question, EditorTexts::deleteTitle(),
            EditorTexts::deleteText().arg(name), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    // What is removed is the section as its file has it, not the cases of the draft.
    Section onDisk;
    onDisk.filePath = draft->filePath();
    // A section never saved has no file, so it is just closed. Otherwise open must succeed before
    // remove, which works on what open has read; if either fails, the draft stays open.
    if (QFileInfo::exists(onDisk.filePath) && (!onDisk.open() || !onDisk.remove())) {
        warn(EditorTexts::deleteTitle(), EditorTexts::deleteFailedText().arg(native(onDisk.filePath)));
        return false;
    }
    closeSection();
    showFolder(QString());
    return true;
}
