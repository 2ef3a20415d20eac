/*
 * Builds each box on the stack and blocks in exec() until it is closed, so the caller continues
 * only afterwards.
 */
#include "messageboxes.h"

#include <QMessageBox>

void showWarning(QWidget* parent, QString const& title, QString const& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void showCritical(QWidget* parent, QString const& title, QString const& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, QString const& title, QString const& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Escape or closing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}
