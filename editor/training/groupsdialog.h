#pragma once

#include "groupsdraft.h"

#include <QDialog>

namespace Ui {
class GroupsDialog;
}

// The groups editor: the groups of one groups file and their learners, a class list imported
// from a spreadsheet's CSV as a new group. The file is written on "Сохранить" only, whole.
class GroupsDialog : public QDialog {
    Q_OBJECT

public:
    // `draft` is loaded already (GroupsDraft::load).
    GroupsDialog(GroupsDraft draft, QWidget* parent = nullptr);
    ~GroupsDialog() override;

    GroupsDraft const& draft() const { return m_draft; }

    // The import's steps after its file dialog: reads `csvFile`, shows the preview and, when
    // accepted, adds the group. False when nothing was added.
    bool importClassList(QString const& csvFile);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForClassList();
    void fillGroupList(int selected);
    void showGroup(int index);
    void addGroup();
    void removeGroup();
    void renameGroup(QString const& name);
    void addUserName();
    void removeUserName();
    int currentGroup() const;
    void warn(QString const& text);

    Ui::GroupsDialog* ui;
    GroupsDraft m_draft;
    bool m_showing = false;
};
