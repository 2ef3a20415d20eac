#pragma once

#include <QString>

class QWidget;

// Modal boxes as the client shows them: parented to the form and without a default button, so
// that no key press answers a box unread (the static QMessageBox helpers would make OK or Yes
// the default).
void showWarning(QWidget* parent, QString const& title, QString const& text);

// For states the client's own logic never produces.
void showCritical(QWidget* parent, QString const& title, QString const& text);

// A question with Yes and No; true only when the user answered Yes.
bool askYesNo(QWidget* parent, QString const& title, QString const& text);
