#pragma once

#include "trainingsettings.h"

#include <QDialog>
#include <QPointer>

class GroupsDialog;
class QLineEdit;

namespace Ui {
class TrainingSettingsForm;
}

// Every key of a training's "Settings.json" in the words of the organiser's guide: the login
// type as a choice, the sections and solutions folders and the groups file through pickers
// (stored relative to the training folder where they lie inside it), which groups are offered,
// the last user. Keys it does not know are written back as they were. The file is written on
// "Сохранить" only, whole; a file that is there but does not read is never opened here.
class TrainingSettingsForm : public QDialog {
    Q_OBJECT

public:
    // `settings` has been read (or is new, for a missing file).
    explicit TrainingSettingsForm(TrainingSettings settings, QWidget* parent = nullptr);
    ~TrainingSettingsForm() override;

    QString settingsPath() const { return m_settings.filePath; }
    QString trainingFolder() const;
    // The absolute path a setting's text names, relative ones taken from the training folder.
    QString resolved(QString const& setting) const;
    // What the form stores for a chosen folder or file: relative where it lies inside the
    // training folder, otherwise absolute; "/" as the separator on every platform.
    QString storedPath(QString const& chosen) const;

    // The groups editor for the groups file named in the form (the default one of a new
    // training when none is), opened beside the form; null after a warning.
    GroupsDialog* openGroupsEditor();

public slots:
    void accept() override;

private:
    void fillLoginTypes();
    void showSettings();
    void takeSettings();
    void fillGroupList();
    void chooseFolder(QLineEdit* edit, QString const& title);
    void chooseGroupsFile();
    void updateGroupList();
    QList<QUuid> tickedGroups() const;
    void warn(QString const& text);

    Ui::TrainingSettingsForm* ui;
    TrainingSettings m_settings;
    QPointer<GroupsDialog> m_groups;
    bool m_groupsShown = false;
};
