#include "archive.h"

#include "fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

qint64 const readChunkSize = 64 * 1024;
quint32 const unixFileTypeMask = 0170000;
quint32 const unixSymbolicLink = 0120000;

// Reads the entry to its end and tells whether every byte came back with a good checksum.
// QuaZip checks the CRC only after a complete read, so the size is compared as well.
bool readsBackWhole(QuaZip& zip)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    quint64 size = 0;
    for (QByteArray chunk = entry.read(readChunkSize); !chunk.isEmpty(); chunk = entry.read(readChunkSize))
        size += static_cast<quint64>(chunk.size());
    entry.close();
    return entry.getZipError() == UNZ_OK && size == info.uncompressedSize;
}

// compressDir can report success after a failed write (seen on a full disk), so an archive is
// trusted only once every entry has been read back.
bool isCompleteArchive(QString const& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    int const count = zip.getEntriesCount();
    int read = 0;
    for (bool more = count > 0 && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (!readsBackWhole(zip))
            return false;
        ++read;
    }
    zip.close();
    return count >= 0 && read == count && zip.getZipError() == UNZ_OK;
}

// Qt's rename refuses an existing target; the system's own call replaces it in one step.
bool renameOver(QString const& from, QString const& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<wchar_t const*>(QDir::toNativeSeparators(from).utf16()),
               reinterpret_cast<wchar_t const*>(QDir::toNativeSeparators(to).utf16()),
               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool isSymbolicLink(QuaZipFileInfo64 const& info)
{
    return info.isSymbolicLink() || ((info.externalAttr >> 16) & unixFileTypeMask) == unixSymbolicLink;
}

// The entry may only create files and folders below `folder`: QuaZip skips "../x" on its own
// but follows a link entry out of the folder.
bool isSafeEntry(QuaZipFileInfo64 const& info, QDir const& folder)
{
    return !info.name.contains(QLatin1Char('\\')) && !isSymbolicLink(info)
        && !pathInside(folder, info.name).isNull();
}

} // namespace

bool compress(QString const& folder, QString const& zipFile)
{
    if (zipFile.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QFileInfo const target(zipFile);
    QTemporaryFile beside(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!beside.open())
        return false;
    QString const temporaryPath = beside.fileName();
    beside.close();
    if (!JlCompress::compressDir(temporaryPath, folder, true) || !isCompleteArchive(temporaryPath))
        return false;
    // The temporary file is private to its owner; the archive is meant to be handed on.
    QFile::setPermissions(temporaryPath,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!renameOver(temporaryPath, target.absoluteFilePath()))
        return false;
    beside.setAutoRemove(false);
    return true;
}

bool extract(QString const& zipFile, QString const& folder)
{
    QuaZip zip(zipFile);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    QList<QuaZipFileInfo64> const entries = zip.getFileInfoList64();
    zip.close();
    if (entries.isEmpty())
        return false;
    QDir const target(folder);
    for (QuaZipFileInfo64 const& entry : entries)
        if (!isSafeEntry(entry, target))
            return false;
    return !JlCompress::extractDir(zipFile, folder).isEmpty();
}
