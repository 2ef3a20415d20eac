/*
 * Ties the form's button box to accept and reject and reads both spin boxes when asked, so the
 * numbers can still be read after the dialog closes, until it is destroyed.
 */
#include "tablesizedialog.h"
#include "ui_tablesizedialog.h"

#include <QDialogButtonBox>

TableSizeDialog::TableSizeDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TableSizeDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TableSizeDialog::~TableSizeDialog()
{
    delete ui;
}

int TableSizeDialog::rows() const
{
    return ui->rowsSpin->value();
}

int TableSizeDialog::columns() const
{
    return ui->columnsSpin->value();
}
