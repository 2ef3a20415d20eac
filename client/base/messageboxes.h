#pragma once

#include <QString>

class QWidget;

// Modal boxes as the client shows them: parented to the form and without a default button even
// once shown, so that Return or Enter meant for a form never answers a box unread (the static
// QMessageBox helpers would make OK or Yes the default). Escape answers OK, or No.
void showWarning(QWidget* parent, QString const& title, QString const& text);

// Tells the user something they may want to know, with one OK button.
void showInformation(QWidget* parent, QString const& title, QString const& text);

// For states the client's own logic never produces.
void showCritical(QWidget* parent, QString const& title, QString const& text);

// A question with Yes and No; true only when the user answered Yes. No has the focus.
bool askYesNo(QWidget* parent, QString const& title, QString const& text);
