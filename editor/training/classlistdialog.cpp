/*
 * Shows a list that has already been read, filling the form once in the constructor and keeping
 * only whether the list has an accepted name. After that the group name is the one input that
 * matters: each edit of it runs updateOk(), which decides whether OK can be pressed.
 */
#include "classlistdialog.h"
#include "ui_classlistdialog.h"

#include "trainingtexts.h"

#include <QHeaderView>
#include <QPushButton>

ClassListDialog::ClassListDialog(ClassList const& list, QString const& groupName, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ClassListDialog)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(TrainingTexts::classListImportButton());
    ui->summaryLabel->setText(TrainingTexts::classListSummaryText().arg(
        list.encodingName, QString(list.separator), QString::number(list.entries.size())));
    ui->groupNameEdit->setText(groupName);
    fillTable(list);
    QStringList rejected;
    for (ClassList::Entry const& entry : list.entries)
        if (!entry.problem.isEmpty())
            rejected.append(QStringLiteral("«%1»").arg(entry.name));
    // The names are put in last: a "%1" inside a rejected name would otherwise be taken as a place
    // for the next argument.
    ui->rejectedLabel->setText(rejected.isEmpty() ? TrainingTexts::classListAllTakenText()
                                                  : TrainingTexts::classListRejectedText()
                                                        .arg(rejected.size())
                                                        .arg(rejected.join(QStringLiteral(", "))));
    // Must be set before updateOk() runs below. That call is needed because the group name was
    // filled in before the signal was connected.
    m_hasNames = !list.acceptedNames().isEmpty();
    connect(ui->groupNameEdit, &QLineEdit::textChanged, this, &ClassListDialog::updateOk);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateOk();
}

ClassListDialog::~ClassListDialog()
{
    delete ui;
}

QString ClassListDialog::groupName() const
{
    return ui->groupNameEdit->text().trimmed();
}

void ClassListDialog::fillTable(ClassList const& list)
{
    // The rows must exist first, since setItem() ignores a cell outside the table. The table owns
    // the items it is given.
    ui->previewTable->setRowCount(list.entries.size());
    for (int i = 0; i < list.entries.size(); ++i) {
        ClassList::Entry const& entry = list.entries.at(i);
        QStringList const cells { QString::number(entry.row), entry.name, entry.problem };
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new QTableWidgetItem(cells.at(column));
            if (!entry.problem.isEmpty())
                cell->setForeground(QColor(170, 0, 0));
            ui->previewTable->setItem(i, column, cell);
        }
    }
    ui->previewTable->verticalHeader()->hide();
    ui->previewTable->horizontalHeader()->setStretchLastSection(true);
    ui->previewTable->resizeColumnsToContents();
}

void ClassListDialog::updateOk()
{
    // groupName() is trimmed, so a name of spaces alone keeps OK disabled, as does a list without
    // accepted names.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(m_hasNames && !groupName().isEmpty());
}
