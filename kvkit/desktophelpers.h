#pragma once

#include "kvkit_export.h"

#include <QString>
#include <QStringList>

class QWidget;

// Asks in a modal box whether the missing folder `path` (shown to the user as `name`) should be
// created, and creates it with its parents on consent; a failed creation is reported in a second
// box. True only when the folder exists afterwards because the user agreed.
KVKIT_EXPORT bool createDirDialog(QWidget* parent, QString const& path, QString const& name);

// Shows `path` in the desktop's file manager: a file (or a missing path) selected in its folder,
// a folder opened as itself. True when the file manager accepted the request or its process was
// started; nothing waits for the file manager or looks at what it did.
KVKIT_EXPORT bool showInExplorer(QString const& path);

// The pieces showInExplorer builds, exposed so that every platform can check them.

// The one argument of "explorer.exe": "/select," and the path in backslashes for anything but an
// existing folder, the folder's path in backslashes otherwise.
KVKIT_EXPORT QStringList explorerArguments(QString const& path);

// A call on the freedesktop file manager service: `method` with `uris` and an empty startup id.
struct KVKIT_EXPORT FileManagerRequest {
    QString method;
    QStringList uris;
};

// "ShowItems" with the item's encoded file URI for a file or a missing path (the item selected in
// its folder), "ShowFolders" with the folder's URI for an existing folder (the folder opened).
KVKIT_EXPORT FileManagerRequest fileManagerRequest(QString const& path);

// What "xdg-open" opens when no file manager service answers: an existing folder itself,
// otherwise the folder that holds `path`; always an absolute, clean path.
KVKIT_EXPORT QString xdgOpenTarget(QString const& path);
