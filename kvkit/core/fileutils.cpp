#include "fileutils.h"

#include "boundedfile.h"
#include "listing.h"
#include "pathnames.h"
#include "savefile.h"
#include "validators.h"

#include <QFile>
#include <QFileInfo>

namespace {

int const numberedCandidates = 100;
qint64 const copyChunkSize = 64 * 1024;

// A name that names one entry of a folder, nothing above or below it.
bool isSingleName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// A link that leads nowhere is an entry too: writing to its name would create its target.
bool hasEntry(QDir const& dir, QString const& name)
{
    QFileInfo const entry(dir.filePath(name));
    return entry.exists() || entry.isSymLink();
}

bool hasDriveLetter(QString const& name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

// Backslashes count as separators: the target platform reads "..\\x" as climbing out.
bool staysBelowLexically(QString const& name)
{
    QString const unified = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (unified.isEmpty() || unified.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name)
        || hasDriveLetter(unified))
        return false;
    return !unified.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The name stays below the folder and Windows takes each of its segments as it is written.
bool isUsableRelativeName(QString const& name)
{
    return staysBelowLexically(name) && hasPlainSegments(name);
}

// The nearest part of `path` that is on disk (a dangling link counts), with every link resolved;
// empty when a link cannot be resolved.
QString resolvedExistingPart(QString const& path)
{
    QStringList missing;
    return nearestOnDisk(path, missing).canonicalFilePath();
}

bool copyContent(QFile& source, QIODevice& target)
{
    for (;;) {
        QByteArray const chunk = source.read(copyChunkSize);
        if (chunk.isEmpty())
            return source.error() == QFileDevice::NoError;
        if (!writeAll(target, chunk))
            return false;
    }
}

} // namespace

QDir getDir(QString const& path)
{
    QDir const dir(path);
    if (dir.exists())
        return dir;
    QStringList missing;
    nearestOnDisk(dir.absolutePath(), missing);
    if (allNamesPlain(missing))
        QDir().mkpath(dir.absolutePath());
    return dir;
}

QString getNewDir(QString const& parent, QString const& name)
{
    // A name from a data file (a user name) must not make a folder outside `parent`, nor one
    // that Windows would name otherwise ("a." as "a") or take for a device.
    // A name made from a long file name would pass the length a file system allows once numbered.
    QString const base = fittedName(name, QString());
    if (!isPlainFolderName(base))
        return QString();
    QDir dir(parent);
    // Only a taken name is worth another try: a folder that cannot be written to, or is gone,
    // refuses every name, and on a slow shared folder each try costs.
    enum class Made { Yes, Taken, Refused };
    auto tryMake = [&dir](QString const& candidate) {
        if (hasEntry(dir, candidate))
            return Made::Taken;
        if (dir.mkdir(candidate))
            return Made::Yes;
        // Someone else may have made it meanwhile.
        return hasEntry(dir, candidate) ? Made::Taken : Made::Refused;
    };
    Made const first = tryMake(base);
    if (first != Made::Taken)
        return first == Made::Yes ? dir.absoluteFilePath(base) : QString();
    for (int i = 0; i < numberedCandidates; ++i) {
        QString const number = QLatin1Char('_') + QString::number(i);
        QString const candidate = fittedName(base, number) + number;
        Made const made = tryMake(candidate);
        if (made != Made::Taken)
            return made == Made::Yes ? dir.absoluteFilePath(candidate) : QString();
    }
    return QString();
}

QString getNewFileName(QString const& dir, QString const& fileName)
{
    int const lastSeparator
        = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    QString const name = fileName.mid(lastSeparator + 1);
    if (!isPlainFolderName(name))
        return QString();
    QDir const folder(dir);
    if (!hasEntry(folder, name))
        return folder.absoluteFilePath(name);
    int const firstDot = name.indexOf(QLatin1Char('.'));
    QString const base = firstDot < 0 ? name : name.left(firstDot);
    QString const suffix = firstDot < 0 ? QString() : name.mid(firstDot + 1);
    // Without a suffix no dot follows the number: Windows would drop it.
    QString const pattern = firstDot < 0 ? QStringLiteral("%1_%2") : QStringLiteral("%1_%2.%3");
    for (int i = 0; i < numberedCandidates; ++i) {
        QString const candidate = pattern.arg(base, QString::number(i), suffix);
        if (!hasEntry(folder, candidate))
            return folder.absoluteFilePath(candidate);
    }
    return QString();
}

bool isDirEmpty(QDir const& dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

bool isDirEmpty(QString const& path)
{
    return isDirEmpty(QDir(path));
}

WriteResult copyWithOverwrite(QString const& source, QString const& target)
{
    // The copy is made beside the target and only a complete one takes its place, so the old
    // target survives a missing source, a read error or a full disk. The source is closed before
    // that: on Windows its open handle would stop the rename over it when both are one file.
    return saveWritten(target, [&source](QIODevice& out) {
        // Taken in pieces, so only the kind of file matters, not its size.
        QFile in;
        return openBoundedFile(source, AnyFileSize, in).isOpen() && copyContent(in, out);
    });
}

namespace {

// Copies `source`, opened as openBoundedFile opens a file, into the new file `target`; false when
// `target` is there already or anything fails, and then nothing of it is left.
bool copyToNewFile(QString const& source, QString const& target)
{
    QFile in;
    if (!openBoundedFile(source, AnyFileSize, in).isOpen())
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool const copied = copyContent(in, out) && out.flush();
    out.close();
    if (copied && out.error() == QFileDevice::NoError)
        return true;
    out.remove();
    return false;
}

// `copying` holds the folders of the source tree now being copied: one reached again through a
// link, or a target inside the source, would be copied into itself without end.
bool copyTree(QDir const& source, QDir const& target, QStringList& copying)
{
    if (!source.exists() || !target.exists())
        return false;
    QString const sourcePath = source.canonicalPath();
    if (copying.contains(sourcePath) || mayLieWithin(target.canonicalPath(), sourcePath))
        return false;
    copying.append(sourcePath);
    QFileInfoList const entries
        = source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, nameOrder());
    for (QFileInfo const& entry : entries) {
        QString const targetPath = target.absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            target.mkdir(entry.fileName());
            if (!copyTree(QDir(entry.absoluteFilePath()), QDir(targetPath), copying))
                return false;
        } else if (!copyToNewFile(entry.absoluteFilePath(), targetPath)) {
            return false;
        }
    }
    copying.removeLast();
    return true;
}

} // namespace

bool copyDir(QDir const& source, QDir const& target)
{
    QStringList copying;
    return copyTree(source, target, copying);
}

bool copyDir(QString const& source, QString const& target)
{
    return copyDir(QDir(source), QDir(target));
}

QString pathInside(QDir const& folder, QString const& name)
{
    if (!isUsableRelativeName(name))
        return QString();
    QString const path = QDir::cleanPath(folder.absoluteFilePath(name));
    // A plain entry of the folder that is no link cannot lead out: nothing needs resolving.
    if (isSingleName(name) && !QFileInfo(path).isSymLink())
        return path;
    QString const root = QFileInfo(folder.absolutePath()).canonicalFilePath();
    // Without the folder on disk nothing inside it can be a link that leads out.
    if (root.isEmpty())
        return path;
    QString const resolved = resolvedExistingPart(path);
    return !resolved.isEmpty() && surelyLiesWithin(resolved, root) ? path : QString();
}

qint64 regularFileSizeInside(QDir const& folder, QString const& name)
{
    if (!isUsableRelativeName(name))
        return -1;
    // For an entry that is no link the one look that tells so also gives its kind and size.
    QFileInfo const entry(QDir::cleanPath(folder.absoluteFilePath(name)));
    if (isSingleName(name) && !entry.isSymLink())
        return entry.isFile() ? entry.size() : -1;
    QString const path = pathInside(folder, name);
    if (path.isNull())
        return -1;
    QFileInfo const target(path);
    return target.isFile() ? target.size() : -1;
}

QString userFolderIn(QString const& base, QString const& userName)
{
    if (base.isEmpty() || !isPlainFolderName(userName))
        return QString();
    QDir const dir(base);
    QString const path = pathInside(dir, userName);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).isDir() || dir.mkdir(userName) ? path : QString();
}
