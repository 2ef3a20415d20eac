/*
 * Edits a GroupsDraft through widgets that only show it. Handlers change the draft first and then
 * redraw from it with fillGroupList() or showGroup(); a rename updates just its own list row. Row
 * numbers of the group list double as indexes into m_draft.groups(), so both must keep the same
 * order. m_showing is set while code, not the user, changes the widgets. The groups file is
 * written from accept() alone, and a failed save leaves the dialog open with the draft intact.
 */
#include "groupsdialog.h"
#include "ui_groupsdialog.h"

#include "classlistdialog.h"
#include "desktophelpers.h"
#include "trainingtexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

GroupsDialog::GroupsDialog(GroupsDraft draft, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::GroupsDialog)
    , m_draft(std::move(draft))
{
    ui->setupUi(this);
    ui->fileLabel->setText(QDir::toNativeSeparators(m_draft.path()));
    // fillGroupList() sets m_showing while it rebuilds the rows and calls showGroup() itself at
    // the end, so the row changes in between are ignored.
    connect(ui->groupList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            showGroup(row);
    });
    connect(ui->addGroupButton, &QPushButton::clicked, this, &GroupsDialog::addGroup);
    connect(ui->removeGroupButton, &QPushButton::clicked, this, &GroupsDialog::removeGroup);
    connect(ui->importButton, &QPushButton::clicked, this, &GroupsDialog::askForClassList);
    // textEdited is emitted for the user's edits only, so the setText() in showGroup() does not
    // come back as a rename.
    connect(ui->groupNameEdit, &QLineEdit::textEdited, this, &GroupsDialog::renameGroup);
    connect(ui->addUserButton, &QPushButton::clicked, this, &GroupsDialog::addUserName);
    ui->userNameEdit->installEventFilter(this);
    connect(ui->removeUserButton, &QPushButton::clicked, this, &GroupsDialog::removeUserName);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &GroupsDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Row -1 stands for no selection: showGroup() then empties the fields and disables them.
    fillGroupList(m_draft.groups().isEmpty() ? -1 : 0);
}

GroupsDialog::~GroupsDialog()
{
    delete ui;
}

// Gives -1 when no row is current or the row has no group in the draft. Callers must stop on -1,
// because the draft's methods use the index unchecked.
int GroupsDialog::currentGroup() const
{
    int const row = ui->groupList->currentRow();
    return row >= 0 && row < m_draft.groups().size() ? row : -1;
}

void GroupsDialog::fillGroupList(int selected)
{
    m_showing = true;
    ui->groupList->clear();
    for (Group const& group : m_draft.groups())
        ui->groupList->addItem(group.name);
    ui->groupList->setCurrentRow(selected);
    m_showing = false;
    showGroup(selected);
}

void GroupsDialog::showGroup(int index)
{
    bool const valid = index >= 0 && index < m_draft.groups().size();
    m_showing = true;
    ui->groupNameEdit->setText(valid ? m_draft.groups().at(index).name : QString());
    ui->userList->clear();
    if (valid)
        ui->userList->addItems(m_draft.groups().at(index).sortedUserNames);
    m_showing = false;
    ui->userProblemLabel->clear();
    for (QWidget* widget : std::initializer_list<QWidget*> { ui->groupNameEdit, ui->userList,
             ui->userNameEdit, ui->addUserButton, ui->removeUserButton, ui->removeGroupButton })
        widget->setEnabled(valid);
}

void GroupsDialog::addGroup()
{
    fillGroupList(m_draft.addGroup(TrainingTexts::newGroupName()));
    ui->groupNameEdit->setFocus();
    ui->groupNameEdit->selectAll();
}

void GroupsDialog::removeGroup()
{
    int const index = currentGroup();
    if (index < 0)
        return;
    // This reference points into the draft's list and must not be used after removeGroup() below.
    Group const& group = m_draft.groups().at(index);
    if (showMessageBox(this, QMessageBox::Question, TrainingTexts::groupsTitle(),
            TrainingTexts::removeGroupText().arg(group.name).arg(group.userNames.size()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_draft.removeGroup(index);
    // Selects the group that moved into the freed row, or else the new last one: removing index 2
    // of three groups selects 1, and removing the only group gives -1.
    fillGroupList(qMin(index, m_draft.groups().size() - 1));
}

// Runs on every edit of the field. The draft and the list row get the trimmed name, but the field
// keeps its text, so a space typed before the next word is not lost.
void GroupsDialog::renameGroup(QString const& name)
{
    int const index = currentGroup();
    if (m_showing || index < 0)
        return;
    m_draft.renameGroup(index, name.trimmed());
    ui->groupList->item(index)->setText(name.trimmed());
}

void GroupsDialog::addUserName()
{
    int const index = currentGroup();
    if (index < 0)
        return;
    // Inner runs of whitespace shrink to one space as well: "  Anna   Maria " is tried as "Anna
    // Maria".
    QString const name = ui->userNameEdit->text().simplified();
    QString const problem = m_draft.addUserName(index, name);
    if (!problem.isEmpty()) {
        ui->userProblemLabel->setText(TrainingTexts::nameRefusedText().arg(name, problem));
        return;
    }
    // The redraw puts the new name at its sorted place and clears the message of an earlier
    // refusal.
    showGroup(index);
    ui->userNameEdit->clear();
    ui->userNameEdit->setFocus();
}

void GroupsDialog::removeUserName()
{
    int const index = currentGroup();
    QListWidgetItem* const item = ui->userList->currentItem();
    if (index < 0 || item == nullptr)
        return;
    // The text has to be read before showGroup(), which clears the list and deletes the item.
    m_draft.removeUserName(index, item->text());
    showGroup(index);
}

void GroupsDialog::askForClassList()
{
    QString const file = QFileDialog::getOpenFileName(this, TrainingTexts::classListFileTitle(),
        QFileInfo(m_draft.path()).absolutePath(), TrainingTexts::classListFilter());
    if (!file.isEmpty())
        importClassList(file);
}

bool GroupsDialog::importClassList(QString const& csvFile)
{
    ClassList const list = ClassList::read(csvFile);
    if (!list.error.isEmpty()) {
        warn(TrainingTexts::classListUnreadableText().arg(QDir::toNativeSeparators(csvFile), list.error));
        return false;
    }
    // Only the last suffix is cut from the file name: "7a.autumn.csv" gives "7a.autumn".
    ClassListDialog preview(list, QFileInfo(csvFile).completeBaseName(), this);
    if (preview.exec() != QDialog::Accepted)
        return false;
    fillGroupList(m_draft.addGroup(preview.groupName(), list.acceptedNames()));
    return true;
}

void GroupsDialog::accept()
{
    // Saving comes before QDialog::accept(), because the settings form reads the groups file again
    // when it gets the accepted signal.
    WriteResult const result = m_draft.save();
    if (!result) {
        warn(withReason(TrainingTexts::groupsWriteFailedText().arg(QDir::toNativeSeparators(m_draft.path())),
            result.failure));
        return;
    }
    QDialog::accept();
}

bool GroupsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the name field adds the name; it must not also save and close the editor, as the
    // dialog's default button would.
    if (watched == ui->userNameEdit && event->type() == QEvent::KeyPress) {
        int const key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addUserName();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GroupsDialog::warn(QString const& text)
{
    showMessageBox(this, QMessageBox::Warning, TrainingTexts::groupsTitle(), text, QMessageBox::Ok);
}
