/*
 * Compares paths as text and finds how much of a path is on disk already. Containment has two
 * strengths over one prefix test: mayLieWithin folds both sides to Windows keys first and so
 * matches more, while surelyLiesWithin takes the spelling as given, ignoring case only on Windows.
 */
#include "pathnames.h"

#include "fileutils.h"
#include "validators.h"

namespace {

QChar const separator = QLatin1Char('/');

QString windowsSegmentKey(QString segment)
{
    // Dots and spaces go in any mix, so "Docs. ." and "DOCS" share a key.
    while (segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' ')))
        segment.chop(1);
    // One UTF-16 unit at a time, as the file system's own table of capitals maps them.
    for (QChar& c : segment)
        c = c.toUpper();
    return segment;
}

bool isWithin(QString const& path, QString const& root, Qt::CaseSensitivity sensitivity)
{
    // The closing separator keeps "/data/cases2" out of "/data/cases"; a root of "/" has it
    // already.
    QString const prefix = root.endsWith(separator) ? root : root + separator;
    return path.compare(root, sensitivity) == 0 || path.startsWith(prefix, sensitivity);
}

} // namespace

QString windowsPathKey(QString const& path)
{
    QStringList segments = path.split(separator);
    for (QString& segment : segments)
        segment = windowsSegmentKey(segment);
    return segments.join(separator);
}

bool mayLieWithin(QString const& path, QString const& root)
{
    return isWithin(windowsPathKey(path), windowsPathKey(root), Qt::CaseSensitive);
}

bool surelyLiesWithin(QString const& path, QString const& root)
{
#ifdef Q_OS_WIN
    return isWithin(path, root, Qt::CaseInsensitive);
#else
    return isWithin(path, root, Qt::CaseSensitive);
#endif
}

bool hasPlainSegments(QString const& name)
{
    // Empty and "." segments name no folder, so "a//./b" is judged by "a" and "b" alone.
    for (QString const& segment : name.split(separator))
        if (!segment.isEmpty() && segment != QLatin1String(".") && !isPlainFolderName(segment))
            return false;
    return true;
}

QFileInfo nearestOnDisk(QString const& path, QStringList& missing)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A link whose target is gone does not exist to Qt but still occupies its name, so the climb
    // stops there.
    while (!info.exists() && !info.isSymLink()) {
        QString const up = info.absolutePath();
        if (up == info.absoluteFilePath())
            break;
        // Outermost first: with only "/a" on disk, "/a/b/c" adds "/a/b", then "/a/b/c".
        missing.prepend(info.absoluteFilePath());
        info.setFile(up);
    }
    return info;
}

bool allNamesPlain(QStringList const& paths)
{
    for (QString const& path : paths)
        if (!isPlainFolderName(QFileInfo(path).fileName()))
            return false;
    return true;
}
