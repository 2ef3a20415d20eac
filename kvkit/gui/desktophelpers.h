#pragma once

#include "kvkitgui_export.h"

#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Shows a modal message box with `buttons` and gives the button that answered it. No button is
// default, not even once the box is shown (Qt would then make its first auto-default button the
// default), so Return and Enter answer nothing: a key meant for a form never answers a box unread.
// Nor does a letter: the buttons carry no mnemonic, which a box takes even without Alt.
// Escape answers with `escapeButton`, which also has the focus, so that a stray Space means it
// too; NoButton leaves Escape to Qt (the only button of a one-button box). `buttonTexts` gives
// buttons a text of their own in place of Qt's translation (as "Не сохранять" for Discard).
KVKITGUI_EXPORT QMessageBox::StandardButton showMessageBox(QWidget* parent, QMessageBox::Icon icon,
    QString const& title, QString const& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton,
    QMap<QMessageBox::StandardButton, QString> const& buttonTexts = {});

// Asks in a modal box whether the missing folder `path` (shown to the user as `name`) should be
// created, and creates it with its parents on consent; a failed creation is reported in a second
// box. True only when the folder exists afterwards because the user agreed. Escape means No.
KVKITGUI_EXPORT bool createDirDialog(QWidget* parent, QString const& path, QString const& name);

// Shows `path` in the desktop's file manager: a file (or a missing path) selected in its folder,
// a folder opened as itself. On Windows true when the explorer was started: the "explorer.exe" of
// the Windows folder, detached, with the exact command line of explorerCommandLine. Elsewhere true
// when the file manager service answered the request, or else when "xdg-open" on the folder
// exited successfully within two seconds; an opener still running then counts as not shown, and
// is left to run. Nothing looks at what the file manager itself did.
KVKITGUI_EXPORT bool showInExplorer(QString const& path);

#ifdef Q_OS_WIN
// For tests: the program showInExplorer starts in place of the Windows folder's explorer.exe (a
// recording stand-in); empty gives the Windows explorer again.
KVKITGUI_EXPORT void setExplorerProgramForTests(QString const& program);
#endif

// The pieces showInExplorer builds, exposed so that every platform can check them.

// How the explorer is to show an item.
enum class ExplorerView {
    // The item's folder is opened with the item selected.
    SelectItem,
    // The folder is opened as itself.
    OpenFolder,
};

// What follows "explorer.exe" on its command line to show `nativePath` (in backslashes) as `view`
// says: /select,"<path>" or "<path>". The explorer splits its command line at commas and spaces
// outside quotes, so the path is quoted after the comma. Handing "/select,<path>" to QProcess as
// one argument would not do: a path with a space makes that "\"/select,<path>\"", the switch
// itself inside the quotes, which is not the explorer's syntax. Backslashes before the closing
// quote are doubled, so that a drive root ("C:\\") does not read as an escaped quote; a Windows
// name holds no quote.
KVKITGUI_EXPORT QString explorerCommandLineFor(QString const& nativePath, ExplorerView view);

// explorerCommandLineFor `path` made absolute and clean, in backslashes: an existing folder is
// opened, anything else (a file, a missing path) selected.
KVKITGUI_EXPORT QString explorerCommandLine(QString const& path);

// A call on the freedesktop file manager service: `method` with `uris` and an empty startup id.
struct KVKITGUI_EXPORT FileManagerRequest {
    QString method;
    QStringList uris;
};

// "ShowItems" with the item's encoded file URI for a file or a missing path (the item selected in
// its folder), "ShowFolders" with the folder's URI for an existing folder (the folder opened).
KVKITGUI_EXPORT FileManagerRequest fileManagerRequest(QString const& path);

// What "xdg-open" opens when no file manager service answers: an existing folder itself,
// otherwise the folder that holds `path`; always an absolute, clean path.
KVKITGUI_EXPORT QString xdgOpenTarget(QString const& path);
