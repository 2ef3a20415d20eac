#include "boundedfile.h"

#include "fileutils.h"

#include <QDateTime>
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

// Reads to the end with `readSome(data, length)` (the bytes read, 0 at the end, -1 on an error),
// `expected` bytes being what the open found. Room for one byte more tells a file that grew
// since; it is taken while it stays within the cap.
template <typename ReadSome>
QByteArray readUpToCap(ReadSome const& readSome, qint64 expected, qint64 maxSize, FileRefusal& refusal)
{
    qint64 const limit = std::min(maxSize, maxBytesInMemory);
    QByteArray bytes(int(std::min(std::max<qint64>(expected, 0), limit) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                break;
            bytes.resize(int(std::min(total * 2, limit + 1)));
        }
        qint64 const got = readSome(bytes.data() + total, bytes.size() - total);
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

// `fd` when the open file is a regular file within the cap; otherwise -1, `fd` closed. What was
// found goes to `opened`: looked at on the descriptor, so it is what will be read.
int keepIfRegular(int fd, qint64 maxSize, OpenedFile& opened)
{
    struct stat status { };
    FileRefusal refusal = FileRefusal::None;
    if (::fstat(fd, &status) != 0)
        refusal = FileRefusal::Unreadable;
    else if (!S_ISREG(status.st_mode))
        refusal = FileRefusal::NotAFile;
    else if (status.st_size > maxSize)
        refusal = FileRefusal::TooLarge;
    if (refusal != FileRefusal::None) {
        ::close(fd);
        opened = refused(refusal);
        return -1;
    }
    opened.refusal = FileRefusal::None;
    opened.size = status.st_size;
    opened.lastModified = msecsOf(status);
    return fd;
}

// The open descriptor of `path` as openBoundedFile takes it, or -1.
int openRegularPath(QString const& path, qint64 maxSize, OpenedFile& opened)
{
    if (path.isEmpty()) {
        opened = refused(FileRefusal::Missing);
        return -1;
    }
    int fd = openNoFollow(-1, QFile::encodeName(path));
    int error = errno;
    if (fd < 0 && isLinkError(error)) {
        // A link in the last place leads where its resolved path says; that path is opened
        // without following a link again, so a link put there meanwhile is refused.
        QString const target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty()) {
            opened = refused(FileRefusal::Missing);
            return -1;
        }
        fd = openNoFollow(-1, QFile::encodeName(target));
        error = errno;
    }
    if (fd < 0) {
        opened = refused(refusalOfOpenError(error));
        return -1;
    }
    return keepIfRegular(fd, maxSize, opened);
}

// A regular file reads alike either way, but a network file system may take the flag as leave
// to answer "try again".
bool makeBlocking(int fd)
{
    int const flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Reads the open regular file `fd` whole and closes it. Straight from the descriptor: a whole
// read needs no buffer between.
QByteArray readDescriptor(int fd, OpenedFile const& opened, qint64 maxSize, FileRefusal& refusal)
{
    bool blocking = false;
    auto const readSome = [fd, &blocking](char* data, qint64 length) -> qint64 {
        for (;;) {
            ssize_t const got = ::read(fd, data, size_t(length));
            if (got >= 0)
                return got;
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && !blocking && makeBlocking(fd)) {
                blocking = true;
                continue;
            }
            return -1;
        }
    };
    QByteArray bytes = readUpToCap(readSome, opened.size, maxSize, refusal);
    ::close(fd);
    return bytes;
}
#endif

} // namespace

OpenedFile openBoundedFile(QString const& path, qint64 maxSize, QFile& file)
{
#ifdef Q_OS_UNIX
    OpenedFile opened;
    int const fd = openRegularPath(path, maxSize, opened);
    if (fd < 0)
        return opened;
    // A reader in pieces would take a network file system's "try again" for an error.
    if (!makeBlocking(fd) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(FileRefusal::Unreadable);
    }
    return opened;
#else
    // Windows has no pipes or devices in a folder, and a link there is a plain file.
    QFileInfo const info(path);
    if (path.isEmpty() || !info.exists())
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

QByteArray readToEnd(QFile& file, qint64 maxSize, FileRefusal& refusal, qint64 sizeAtOpen)
{
    qint64 const expected = sizeAtOpen >= 0 ? sizeAtOpen : file.size() - file.pos();
    return readUpToCap(
        [&file](char* data, qint64 length) { return file.read(data, length); }, expected, maxSize, refusal);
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

QByteArray readBoundedFile(QString const& path, qint64 maxSize, FileRefusal& refusal, qint64* lastModified)
{
#ifdef Q_OS_UNIX
    OpenedFile opened;
    int const fd = openRegularPath(path, maxSize, opened);
    refusal = opened.refusal;
    if (fd < 0)
        return QByteArray();
    if (lastModified != nullptr)
        *lastModified = opened.lastModified;
    return readDescriptor(fd, opened, maxSize, refusal);
#else
    QFile file;
    OpenedFile const opened = openBoundedFile(path, maxSize, file);
    refusal = opened.refusal;
    if (!opened.isOpen())
        return QByteArray();
    if (lastModified != nullptr)
        *lastModified = opened.lastModified;
    return readToEnd(file, maxSize, refusal, opened.size);
#endif
}

QByteArray readBoundedFile(QString const& path, qint64 maxSize)
{
    FileRefusal refusal = FileRefusal::None;
    return readBoundedFile(path, maxSize, refusal);
}

#ifdef Q_OS_UNIX
QByteArray readBoundedFileAt(
    int folderFd, QString const& name, qint64 maxSize, FileRefusal& refusal, qint64* lastModified)
{
    if (folderFd < 0 || name.isEmpty()) {
        refusal = FileRefusal::Missing;
        return QByteArray();
    }
    int const fd = openNoFollow(folderFd, QFile::encodeName(name));
    if (fd < 0) {
        refusal = refusalOfOpenError(errno);
        return QByteArray();
    }
    OpenedFile opened;
    if (keepIfRegular(fd, maxSize, opened) < 0) {
        refusal = opened.refusal;
        return QByteArray();
    }
    if (lastModified != nullptr)
        *lastModified = opened.lastModified;
    return readDescriptor(fd, opened, maxSize, refusal);
}
#endif

QByteArray readFileInside(QDir const& folder, QString const& name, qint64 maxSize)
{
    QString const path = regularFileInside(folder, name);
    return path.isNull() ? QByteArray() : readBoundedFile(path, maxSize);
}
