#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// What the editor remembers from one run to the next, in the user's configuration (on Linux
// $XDG_CONFIG_HOME/praxel/praxel-editor.ini, on Windows under %APPDATA%): the window's geometry
// and the sections folder opened last. An INI file on every platform, so that a test points it at
// a folder of its own with QSettings::setPath(IniFormat, UserScope, ...).
namespace EditorMemory {

QByteArray windowGeometry();
void setWindowGeometry(QByteArray const& geometry);
// Null when no folder was opened yet.
QString lastFolder();
void setLastFolder(QString const& path);
// The words the organiser added to the spelling dictionary ("Добавить в словарь").
QStringList personalWords();
void addPersonalWord(QString const& word);

} // namespace EditorMemory

// The size the window opens at before it remembers one: large enough for the section and its
// documents, and with room for a title bar and a panel on a screen whose free area is `available`
// (a 1366 × 768 laptop screen leaves about 1366 × 728).
QSize defaultEditorWindowSize(QSize const& available);
