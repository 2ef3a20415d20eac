#include "boundedfile.h"

#include "fileutils.h"

#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What one read may hold in memory at most, whatever the caller's cap: far beyond any file the
// programs read whole, and within what a QByteArray can hold.
constexpr qint64 maxBytesInMemory = qint64(1) << 30;

OpenedFile refused(FileRefusal refusal)
{
    OpenedFile opened;
    opened.refusal = refusal;
    return opened;
}

#ifdef Q_OS_UNIX
// Not blocking: a pipe opens at once instead of waiting for a writer. Not following a link: what
// is opened is what was named. A terminal device must not become the program's own.
int const openFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// The descriptor of `name` (relative to `folderFd`, or to the current folder when that is -1),
// or -1 with errno set.
int openNoFollow(int folderFd, QByteArray const& name)
{
    int fd = -1;
    do
        fd = folderFd >= 0 ? ::openat(folderFd, name.constData(), openFlags)
                           : ::open(name.constData(), openFlags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// O_NOFOLLOW met a link (FreeBSD says EMLINK where Linux says ELOOP).
bool isLinkError(int error)
{
    return error == ELOOP || error == EMLINK;
}

FileRefusal refusalOfOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileRefusal::Missing;
    // A socket, or a device with nothing behind it.
    case ENXIO:
    case ELOOP:
    case EMLINK:
        return FileRefusal::NotAFile;
    default:
        return FileRefusal::Unreadable;
    }
}

qint64 msecsOf(struct stat const& status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// Looks at what `fd` really is and hands it to `file` when it is a regular file within the cap;
// closes it otherwise.
OpenedFile adopt(int fd, qint64 maxSize, QFile& file)
{
    struct stat status { };
    FileRefusal refusal = FileRefusal::Unreadable;
    if (::fstat(fd, &status) != 0)
        refusal = FileRefusal::Unreadable;
    else if (!S_ISREG(status.st_mode))
        refusal = FileRefusal::NotAFile;
    else if (status.st_size > maxSize)
        refusal = FileRefusal::TooLarge;
    else {
        // A regular file reads alike either way, but a network file system may take the flag
        // as leave to answer "try again".
        int const flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            OpenedFile opened;
            opened.refusal = FileRefusal::None;
            opened.size = status.st_size;
            opened.lastModified = msecsOf(status);
            return opened;
        }
    }
    ::close(fd);
    return refused(refusal);
}
#endif

} // namespace

OpenedFile openBoundedFile(QString const& path, qint64 maxSize, QFile& file)
{
    if (path.isEmpty())
        return refused(FileRefusal::Missing);
#ifdef Q_OS_UNIX
    int fd = openNoFollow(-1, QFile::encodeName(path));
    int error = errno;
    if (fd < 0 && isLinkError(error)) {
        // A link in the last place leads where its resolved path says; that path is opened
        // without following a link again, so a link put there meanwhile is refused.
        QString const target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty())
            return refused(FileRefusal::Missing);
        fd = openNoFollow(-1, QFile::encodeName(target));
        error = errno;
    }
    if (fd < 0)
        return refused(refusalOfOpenError(error));
    return adopt(fd, maxSize, file);
#else
    // Windows has no pipes or devices in a folder, and a link there is a plain file.
    QFileInfo const info(path);
    if (!info.exists())
        return refused(FileRefusal::Missing);
    if (!info.isFile())
        return refused(FileRefusal::NotAFile);
    if (info.size() > maxSize)
        return refused(FileRefusal::TooLarge);
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(FileRefusal::Unreadable);
    OpenedFile opened;
    opened.refusal = FileRefusal::None;
    opened.size = info.size();
    opened.lastModified = info.lastModified().toMSecsSinceEpoch();
    return opened;
#endif
}

#ifdef Q_OS_UNIX
OpenedFile openBoundedFileAt(int folderFd, QString const& name, qint64 maxSize, QFile& file)
{
    if (folderFd < 0 || name.isEmpty())
        return refused(FileRefusal::Missing);
    int const fd = openNoFollow(folderFd, QFile::encodeName(name));
    if (fd < 0)
        return refused(refusalOfOpenError(errno));
    return adopt(fd, maxSize, file);
}
#endif

QByteArray readToEnd(QFile& file, qint64 maxSize, FileRefusal& refusal, qint64 sizeAtOpen)
{
    qint64 const limit = std::min(maxSize, maxBytesInMemory);
    qint64 const expected = std::max<qint64>(0, sizeAtOpen >= 0 ? sizeAtOpen : file.size() - file.pos());
    // Room for one byte more than expected tells a file that grew since it was measured.
    QByteArray bytes(int(std::min(expected, limit) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                break;
            bytes.resize(int(std::min(total * 2, limit + 1)));
        }
        qint64 const got = file.read(bytes.data() + total, bytes.size() - total);
        if (got < 0) {
            refusal = FileRefusal::Unreadable;
            return QByteArray();
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > limit) {
        refusal = FileRefusal::TooLarge;
        return QByteArray();
    }
    refusal = FileRefusal::None;
    bytes.resize(int(total));
    return bytes.isNull() ? QByteArray("") : bytes;
}

QString regularFileInside(QDir const& folder, QString const& name)
{
    QString const path = pathInside(folder, name);
    if (path.isNull())
        return QString();
    // Follows links: one that leads to a device or a folder inside is no file either.
    QFileInfo const info(path);
    if (!info.isFile())
        return QString();
    // The resolved path is what was checked; opening it does not pass through the links again.
    return info.canonicalFilePath();
}

QByteArray readBoundedFile(QString const& path, qint64 maxSize, FileRefusal& refusal)
{
    QFile file;
    OpenedFile const opened = openBoundedFile(path, maxSize, file);
    refusal = opened.refusal;
    if (!opened.isOpen())
        return QByteArray();
    return readToEnd(file, maxSize, refusal, opened.size);
}

QByteArray readBoundedFile(QString const& path, qint64 maxSize)
{
    FileRefusal refusal = FileRefusal::None;
    return readBoundedFile(path, maxSize, refusal);
}

QByteArray readFileInside(QDir const& folder, QString const& name, qint64 maxSize)
{
    QString const path = regularFileInside(folder, name);
    return path.isNull() ? QByteArray() : readBoundedFile(path, maxSize);
}
