/*
 * Each function passes its own icon and buttons to showMessageBox, which does the displaying for
 * all of them.
 */
#include "messageboxes.h"

#include "desktophelpers.h"

void showWarning(QWidget* parent, QString const& title, QString const& text)
{
    showMessageBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void showInformation(QWidget* parent, QString const& title, QString const& text)
{
    showMessageBox(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void showCritical(QWidget* parent, QString const& title, QString const& text)
{
    showMessageBox(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool askYesNo(QWidget* parent, QString const& title, QString const& text)
{
    // Any result but Yes comes back as false, so an action behind the question needs an explicit
    // Yes.
    return showMessageBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
        == QMessageBox::Yes;
}
