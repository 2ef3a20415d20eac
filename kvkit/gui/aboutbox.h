#pragma once

#include "kvkitgui_export.h"

#include <QString>

class QWidget;

// The texts of a program's "О программе" box: its title and what it is for; the version and the
// licence are the trainer's own and added by the box.
struct KVKITGUI_EXPORT AboutProgram {
    QString title;
    QString purpose;
};

// The whole text the box shows for `program`: title, version (getVersion), purpose, licence.
KVKITGUI_EXPORT QString aboutText(AboutProgram const& program);

// Shows the modal "О программе" box with one button, through showMessageBox (no default button).
KVKITGUI_EXPORT void showAboutBox(QWidget* parent, AboutProgram const& program);
