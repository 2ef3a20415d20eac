/*
 * Lets only paths of existing regular files through to readHTML.
 */
#include "documentfile.h"

#include "htmlfile.h"

#include <QFileInfo>

QString readDocumentFile(QString const& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return readHTML(path);
}
