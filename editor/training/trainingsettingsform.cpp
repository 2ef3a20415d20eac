/*
 * Moves a TrainingSettings into widgets and back. The constructor fills the fields through
 * showSettings(); accept() collects them with takeSettings() and writes the file. Paths pass
 * through a pair of helpers: storedPath() turns a picked path into the text to store, and
 * resolved() turns such text into an absolute path. The group list is rebuilt from the groups file
 * whenever that file is named anew or saved by the groups editor, and the ticks made so far are
 * carried over by group id.
 */
#include "trainingsettingsform.h"
#include "ui_trainingsettingsform.h"

#include "desktophelpers.h"
#include "group.h"
#include "groupsdialog.h"
#include "groupsdraft.h"
#include "traininglayout.h"
#include "trainingtexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <utility>

namespace {

QString native(QString const& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

TrainingSettingsForm::TrainingSettingsForm(TrainingSettings settings, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TrainingSettingsForm)
    , m_settings(std::move(settings))
{
    ui->setupUi(this);
    ui->folderLabel->setText(TrainingTexts::trainingFolderText().arg(native(trainingFolder())));
    // The login types must be in the combo before showSettings() looks one up with findData().
    fillLoginTypes();
    showSettings();
    connect(ui->sectionsPathButton, &QPushButton::clicked, this,
        [this] { chooseFolder(ui->sectionsPathEdit, TrainingTexts::sectionsFolderTitle()); });
    connect(ui->solutionsPathButton, &QPushButton::clicked, this,
        [this] { chooseFolder(ui->solutionsPathEdit, TrainingTexts::solutionsFolderTitle()); });
    connect(ui->groupsPathButton, &QPushButton::clicked, this, &TrainingSettingsForm::chooseGroupsFile);
    // editingFinished comes when Return is pressed or the field loses focus, so the groups file is
    // not read at every keystroke.
    connect(ui->groupsPathEdit, &QLineEdit::editingFinished, this, &TrainingSettingsForm::fillGroupList);
    connect(ui->editGroupsButton, &QPushButton::clicked, this, &TrainingSettingsForm::openGroupsEditor);
    connect(ui->allGroupsCheck, &QCheckBox::toggled, this, &TrainingSettingsForm::updateGroupList);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TrainingSettingsForm::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TrainingSettingsForm::~TrainingSettingsForm()
{
    delete ui;
}

QString TrainingSettingsForm::trainingFolder() const
{
    return QFileInfo(m_settings.filePath).absolutePath();
}

// With the training in "/t/algebra", "sections" gives "/t/algebra/sections" and "../common" gives
// "/t/common"; an absolute path stays absolute. Blank text gives an empty string, not the training
// folder itself, so callers can tell that nothing is set.
QString TrainingSettingsForm::resolved(QString const& setting) const
{
    if (setting.trimmed().isEmpty())
        return QString();
    // As the client reads it, started in the training folder.
    return QDir::cleanPath(QDir(trainingFolder()).absoluteFilePath(setting.trimmed()));
}

QString TrainingSettingsForm::storedPath(QString const& chosen) const
{
    QString const path = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    QString const relative = QDir(trainingFolder()).relativeFilePath(path);
    // With the training in "/t/algebra", "/t/algebra/sections" is stored as "sections", while
    // "/t/common" becomes "../common" and is therefore stored absolute. Testing for "../" with its
    // slash lets a folder named "..old" count as inside. The last test covers a path on another
    // Windows drive, for which relativeFilePath() returns an absolute path.
    bool const inside = !relative.isEmpty() && relative != QLatin1String("..")
        && !relative.startsWith(QLatin1String("../")) && QDir::isRelativePath(relative);
    return inside ? relative : path;
}

void TrainingSettingsForm::fillLoginTypes()
{
    // The enum value travels as item data, so the order of the rows and their wording can change
    // without affecting what is stored.
    ui->loginTypeCombo->addItem(TrainingTexts::loginByNameText(), int(FirstNameAndSurname));
    ui->loginTypeCombo->addItem(TrainingTexts::loginByLoginText(), int(Login));
    ui->loginTypeCombo->addItem(TrainingTexts::loginFromGroupText(), int(OnlyFromGroup));
}

void TrainingSettingsForm::showSettings()
{
    ui->loginTypeCombo->setCurrentIndex(ui->loginTypeCombo->findData(int(m_settings.loginType)));
    ui->sectionsPathEdit->setText(m_settings.sectionsPath);
    ui->solutionsPathEdit->setText(m_settings.solutionsPath);
    ui->groupsPathEdit->setText(m_settings.groupsPath);
    ui->allGroupsCheck->setChecked(m_settings.areAllGroupsAllowed);
    ui->lastLoginEdit->setText(m_settings.lastLogin);
    ui->lastSurnameEdit->setText(m_settings.lastSurname);
    ui->lastFirstNameEdit->setText(m_settings.lastFirstName);
    fillGroupList();
}

// The groups of the groups file, each to tick; ids of the settings that the file lacks are kept
// as ticked rows of their own, so that a save does not drop them unseen.
void TrainingSettingsForm::fillGroupList()
{
    // The first fill takes the ticks from the settings; later ones take them from the rows, which
    // hold the user's changes. They must be collected before clear() below. With A and B ticked
    // and a file that now holds B and C, the list becomes B ticked, C unticked, then A as an
    // unknown ticked row.
    QList<QUuid> const ticked = m_groupsShown ? tickedGroups() : m_settings.customGroups;
    m_groupsShown = true;
    ui->groupList->clear();
    QList<QUuid> listed;
    for (Group const& group : Group::load(resolved(ui->groupsPathEdit->text()))) {
        auto* item = new QListWidgetItem(group.name, ui->groupList);
        item->setData(Qt::UserRole, group.id);
        item->setCheckState(ticked.contains(group.id) ? Qt::Checked : Qt::Unchecked);
        listed.append(group.id);
    }
    for (QUuid const& id : ticked) {
        if (listed.contains(id))
            continue;
        auto* item = new QListWidgetItem(TrainingTexts::unknownGroupText().arg(id.toString()), ui->groupList);
        item->setData(Qt::UserRole, id);
        item->setCheckState(Qt::Checked);
    }
    updateGroupList();
}

QList<QUuid> TrainingSettingsForm::tickedGroups() const
{
    QList<QUuid> ids;
    for (int row = 0; row < ui->groupList->count(); ++row) {
        QListWidgetItem const* item = ui->groupList->item(row);
        if (item->checkState() == Qt::Checked)
            ids.append(item->data(Qt::UserRole).toUuid());
    }
    return ids;
}

// The list is only disabled, not cleared. tickedGroups() still reads it, so the choice of single
// groups is saved even while all groups are allowed.
void TrainingSettingsForm::updateGroupList()
{
    ui->groupList->setEnabled(!ui->allGroupsCheck->isChecked());
}

void TrainingSettingsForm::takeSettings()
{
    // Only the members shown in the form are assigned; the rest of m_settings stays as it was
    // read.
    m_settings.loginType = static_cast<LoginType>(ui->loginTypeCombo->currentData().toInt());
    m_settings.sectionsPath = ui->sectionsPathEdit->text().trimmed();
    m_settings.solutionsPath = ui->solutionsPathEdit->text().trimmed();
    m_settings.groupsPath = ui->groupsPathEdit->text().trimmed();
    m_settings.areAllGroupsAllowed = ui->allGroupsCheck->isChecked();
    m_settings.customGroups = tickedGroups();
    m_settings.lastLogin = ui->lastLoginEdit->text();
    m_settings.lastSurname = ui->lastSurnameEdit->text();
    m_settings.lastFirstName = ui->lastFirstNameEdit->text();
}

void TrainingSettingsForm::chooseFolder(QLineEdit* edit, QString const& title)
{
    QString const start = resolved(edit->text());
    // The picker starts in the folder now set if it exists, otherwise in the training folder.
    QString const chosen
        = QFileDialog::getExistingDirectory(this, title, QFileInfo(start).isDir() ? start : trainingFolder());
    if (!chosen.isEmpty())
        edit->setText(storedPath(chosen));
}

void TrainingSettingsForm::chooseGroupsFile()
{
    QString const start = resolved(ui->groupsPathEdit->text());
    // A file that is not there yet may be named: the groups editor makes it.
    QString const chosen = QFileDialog::getSaveFileName(this, TrainingTexts::groupsFileTitle(),
        start.isEmpty() ? trainingFolder() : start, TrainingTexts::groupsFilter(), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    ui->groupsPathEdit->setText(storedPath(chosen));
    // setText() does not emit editingFinished, so the list has to be refilled here.
    fillGroupList();
}

GroupsDialog* TrainingSettingsForm::openGroupsEditor()
{
    if (ui->groupsPathEdit->text().trimmed().isEmpty())
        ui->groupsPathEdit->setText(TrainingLayout::groupsPath());
    QString const path = resolved(ui->groupsPathEdit->text());
    GroupsDraft draft;
    QString problem;
    if (!draft.load(path, problem)) {
        warn(TrainingTexts::groupsUnreadableText().arg(native(path), problem));
        return nullptr;
    }
    // Replaces an editor that is still open; when the last one has deleted itself on closing, the
    // QPointer is null and nothing happens.
    delete m_groups;
    // The editor works on its own copy of the draft. This form learns of changes only by reading
    // the file again after accepted, and cancelling leaves its list alone.
    m_groups = new GroupsDialog(draft, this);
    m_groups->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_groups, &QDialog::accepted, this, &TrainingSettingsForm::fillGroupList);
    m_groups->open();
    return m_groups;
}

void TrainingSettingsForm::accept()
{
    // The fields are taken over before the write. If it fails, the form stays open with everything
    // entered, and pressing save again collects the fields afresh.
    takeSettings();
    WriteResult const result = m_settings.write();
    if (!result) {
        warn(withReason(
            TrainingTexts::settingsWriteFailedText().arg(native(m_settings.filePath)), result.failure));
        return;
    }
    QDialog::accept();
}

void TrainingSettingsForm::warn(QString const& text)
{
    showMessageBox(this, QMessageBox::Warning, TrainingTexts::settingsTitle(), text, QMessageBox::Ok);
}
