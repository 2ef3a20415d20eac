/*
 * Creates and inspects the files that tests work on. The writers report success as a bool, and
 * makeHostileFile() picks among them, links and plain folders by kind. The two listing functions
 * walk a tree and sort what they find, so that lists taken before and after a step can be compared
 * directly.
 */
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

bool writeFile(QString const& path, QByteArray const& bytes)
{
    // The result is not looked at: when the folder could not be made, open() below fails and gives
    // false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeSparseFile(QString const& path, QByteArray const& head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

bool makePipe(QString const& path)
{
#ifdef Q_OS_WIN
    // Windows has no named pipes in the file system: the callers skip.
    Q_UNUSED(path)
    return false;
#else
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
}

bool makeHostileFile(HostileFile kind, QString const& path, qint64 cap, QByteArray const& head)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    switch (kind) {
    case HostileFile::Pipe:
        return makePipe(path);
    case HostileFile::LinkToPipe:
        // For "a.zip" the pipe is "a.zip.pipe" and the link "a.zip"; no link is made when the pipe
        // fails.
        return makePipe(path + QStringLiteral(".pipe")) && QFile::link(path + QStringLiteral(".pipe"), path);
    case HostileFile::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case HostileFile::LinkToNothing:
        return QFile::link(path + QStringLiteral(".gone"), path);
    case HostileFile::Folder:
        return QDir().mkpath(path);
    case HostileFile::Oversize:
        // A cap of 1000 gives 1001 bytes, the smallest size over it.
        return writeSparseFile(path, head, cap + 1);
    }
    return false;
}

bool needsUnixFiles(HostileFile kind)
{
    return kind != HostileFile::Folder && kind != HostileFile::Oversize;
}

QStringList treeState(QString const& root)
{
    QStringList state;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        state << QStringLiteral("%1 %2 %3")
                     .arg(it.filePath(), QString::fromLatin1(fileBytes(it.filePath()).toHex()))
                     .arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, so without sorting two equal trees could compare as
    // different.
    state.sort();
    return state;
}

QStringList fileNamesBelow(QString const& root)
{
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}
