#pragma once

#include <QString>

// The HTML text of the document at `path` as readHTML gives it, or a null string when the path
// is empty or names no regular file: a device or a pipe named in a data file would be read
// without end.
QString readDocumentFile(QString const& path);
