#pragma once

#include <QDialog>

namespace Ui {
class TableSizeDialog;
}

// Asks how many rows and columns a new table of a case document has.
class TableSizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit TableSizeDialog(QWidget* parent = nullptr);
    ~TableSizeDialog() override;

    int rows() const;
    int columns() const;

private:
    Ui::TableSizeDialog* ui;
};
