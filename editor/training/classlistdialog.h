#pragma once

#include "classlist.h"

#include <QDialog>

namespace Ui {
class ClassListDialog;
}

// The preview of a class list before it becomes a group: every row's name with what stops it,
// the names left out said once more below, and the group's name to give. Accepting writes
// nothing; the caller takes groupName() and the list's acceptedNames().
class ClassListDialog : public QDialog {
    Q_OBJECT

public:
    ClassListDialog(ClassList const& list, QString const& groupName, QWidget* parent = nullptr);
    ~ClassListDialog() override;

    QString groupName() const;

private:
    void fillTable(ClassList const& list);
    void updateOk();

    Ui::ClassListDialog* ui;
    bool m_hasNames = false;
};
