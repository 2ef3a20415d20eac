#include "archive.h"

#include "fileutils.h"
#include "listing.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QtEndian>

#include <quazip/JlCompress.h>
#include <quazip/quacrc32.h>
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
quint16 const utf8NameFlag = 0x0800;
quint16 const unicodePathField = 0x7075;
char const unicodePathVersion = 1;
int const unicodePathHeaderSize = 5;

#ifdef Q_OS_WIN
Qt::CaseSensitivity const pathCase = Qt::CaseInsensitive;
#else
Qt::CaseSensitivity const pathCase = Qt::CaseSensitive;
#endif

bool hasEntry(QString const& path)
{
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

// The nearest part of `path` that is on disk (a dangling link counts); the parts below it go
// to `missing`, outermost first.
QFileInfo nearestOnDisk(QString const& path, QStringList& missing)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    while (!info.exists() && !info.isSymLink()) {
        QString const up = info.absolutePath();
        if (up == info.absoluteFilePath())
            break;
        missing.prepend(info.absoluteFilePath());
        info.setFile(up);
    }
    return info;
}

bool isWithin(QString const& canonicalPath, QString const& canonicalRoot)
{
    QString const prefix
        = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.compare(canonicalRoot, pathCase) == 0 || canonicalPath.startsWith(prefix, pathCase);
}

// Whether `path` is, or through links leads to, a place inside `canonicalRoot`; a link that
// cannot be resolved counts as leading there. `missing` gets the parts of it not on disk.
bool leadsInto(QString const& path, QString const& canonicalRoot, QStringList& missing)
{
    missing.clear();
    QString const resolved = nearestOnDisk(path, missing).canonicalFilePath();
    return resolved.isEmpty() || isWithin(resolved, canonicalRoot);
}

void removeFolders(QStringList const& outermostFirst)
{
    for (auto it = outermostFirst.crbegin(); it != outermostFirst.crend(); ++it)
        QDir().rmdir(*it);
}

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

bool addFolderEntry(QuaZip& zip, QString const& name, QString const& path)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name + QLatin1Char('/'), path), nullptr, 0, 0))
        return false;
    entry.close();
    return entry.getZipError() == ZIP_OK;
}

// Packs the folder as compressDir does (a folder entry for every subfolder, then the files),
// leaving out the files whose names match one of `skipped`.
bool packFolder(QuaZip& zip, QDir const& root, QString const& path, QStringList const& skipped)
{
    QDir const dir(path);
    QFileInfoList const subfolders = dir.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, nameOrder());
    for (QFileInfo const& subfolder : subfolders) {
        QString const subPath = subfolder.absoluteFilePath();
        if (!addFolderEntry(zip, root.relativeFilePath(subPath), subPath)
            || !packFolder(zip, root, subPath, skipped))
            return false;
    }
    for (QFileInfo const& file : dir.entryInfoList(QDir::Files, nameOrder())) {
        if (!file.isFile() || QDir::match(skipped, file.fileName()))
            continue;
        QString const filePath = file.absoluteFilePath();
        if (!JlCompress::compressFile(&zip, filePath, root.relativeFilePath(filePath)))
            return false;
    }
    return true;
}

bool writeVerifiedArchive(QString const& folder, QString const& target, QStringList const& skipped)
{
    QTemporaryFile beside(target + QStringLiteral(".XXXXXX"));
    if (!beside.open())
        return false;
    QString const temporaryPath = beside.fileName();
    beside.close();
    QuaZip zip(temporaryPath);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    bool const packed = packFolder(zip, QDir(folder), folder, skipped);
    zip.close();
    if (!packed || zip.getZipError() != ZIP_OK || !isCompleteArchive(temporaryPath))
        return false;
    // The temporary file is private to its owner; the archive is meant to be handed on.
    QFile::setPermissions(temporaryPath,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!renameOver(temporaryPath, target))
        return false;
    beside.setAutoRemove(false);
    return true;
}

bool isSymbolicLink(QuaZipFileInfo64 const& info)
{
    return info.isSymbolicLink() || ((info.externalAttr >> 16) & unixFileTypeMask) == unixSymbolicLink;
}

// The name bytes as the central directory holds them, before any code page is applied.
bool readHeaderName(QuaZip& zip, QByteArray& name)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip.getUnzFile(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name = QByteArray(static_cast<int>(info.size_filename), '\0');
    return unzGetCurrentFileInfo64(
               zip.getUnzFile(), nullptr, name.data(), info.size_filename, nullptr, 0, nullptr, 0)
        == UNZ_OK;
}

QString strictUtf8(QByteArray const& bytes)
{
    QTextCodec::ConverterState state;
    QString const text
        = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? text : QString();
}

// Info-ZIP's zip stores UTF-8 names without the UTF-8 flag but in an extra field. The field
// counts only while its checksum matches the header name: a tool that renamed the entry
// without knowing the field leaves a stale one behind.
QString unicodePathName(QByteArray const& extra, QByteArray const& headerName)
{
    for (int at = 0; at + 4 <= extra.size();) {
        auto const* field = reinterpret_cast<uchar const*>(extra.constData() + at);
        quint16 const id = qFromLittleEndian<quint16>(field);
        int const size = qFromLittleEndian<quint16>(field + 2);
        int const data = at + 4;
        if (data + size > extra.size())
            break;
        if (id == unicodePathField && size > unicodePathHeaderSize && extra.at(data) == unicodePathVersion
            && qFromLittleEndian<quint32>(field + 5) == QuaCrc32().calculate(headerName))
            return strictUtf8(extra.mid(data + unicodePathHeaderSize, size - unicodePathHeaderSize));
        at = data + size;
    }
    return QString();
}

struct PlannedEntry {
    QString path;
    bool isFolder = false;
    quint64 size = 0;
};

// A file may replace a file or link and a folder may be an existing folder; nothing may stand
// below a file.
bool fitsTarget(PlannedEntry const& entry)
{
    if (hasEntry(entry.path))
        return entry.isFolder == QFileInfo(entry.path).isDir();
    QStringList missing;
    return nearestOnDisk(entry.path, missing).isDir();
}

bool isExpansionAbsurd(QuaZipFileInfo64 const& info, ExtractLimits const& limits)
{
    quint64 const size = info.uncompressedSize;
    if (size <= static_cast<quint64>(limits.checkedEntryBytes))
        return false;
    return info.compressedSize <= (size - 1) / static_cast<quint64>(qMax<qint64>(1, limits.expansionRatio));
}

// The entry may only create files and folders below `folder`: QuaZip skips "../x" on its own
// but follows a link entry out of the folder, and a file name ends at a NUL on the disk.
bool planEntry(QuaZip& zip, QDir const& folder, ExtractLimits const& limits, PlannedEntry& planned)
{
    QuaZipFileInfo64 info;
    QByteArray headerName;
    if (!zip.getCurrentFileInfo(&info) || !readHeaderName(zip, headerName) || headerName.contains('\0'))
        return false;
    QString name = info.name;
    if ((info.flags & utf8NameFlag) == 0) {
        QString const unicodeName = unicodePathName(info.extra, headerName);
        if (!unicodeName.isEmpty())
            name = unicodeName;
    }
    if (name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) || isSymbolicLink(info)
        || isExpansionAbsurd(info, limits))
        return false;
    planned.path = pathInside(folder, name);
    planned.isFolder = name.endsWith(QLatin1Char('/'));
    planned.size = planned.isFolder ? 0 : info.uncompressedSize;
    return !planned.path.isNull() && fitsTarget(planned);
}

qint64 freeSpaceFor(QString const& folder)
{
    QStringList missing;
    QStorageInfo const storage(nearestOnDisk(folder, missing).absoluteFilePath());
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

// Checks every entry before anything is written; `budget` is what they may unpack to.
bool planExtraction(QuaZip& zip, QString const& folder, ExtractLimits const& limits,
    QList<PlannedEntry>& plan, quint64& budget)
{
    int const count = zip.getEntriesCount();
    if (count <= 0 || count > limits.entries)
        return false;
    qint64 const free = freeSpaceFor(folder);
    qint64 const allowed = qMax<qint64>(0, limits.totalBytes);
    budget = static_cast<quint64>(free < 0 ? allowed : qMin(allowed, free));
    quint64 total = 0;
    QDir const target(folder);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        PlannedEntry entry;
        if (!planEntry(zip, target, limits, entry) || entry.size > budget - total)
            return false;
        total += entry.size;
        plan.append(entry);
    }
    return zip.getZipError() == UNZ_OK && plan.size() == count;
}

// Claimed sizes may lie, so the bytes are counted as they come: more than the entry claims or
// than the budget holds stops the write, and fewer than it claims is a broken entry.
bool unpackEntry(QuaZip& zip, QString const& path, quint64 claimed, quint64& budget)
{
    QuaZipFile entry(&zip);
    QFile out(path);
    if (!entry.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    quint64 written = 0;
    for (QByteArray chunk = entry.read(readChunkSize); !chunk.isEmpty(); chunk = entry.read(readChunkSize)) {
        auto const size = static_cast<quint64>(chunk.size());
        written += size;
        if (written > claimed || size > budget || !writeAll(out, chunk))
            return false;
        budget -= size;
    }
    entry.close();
    bool const flushed = out.flush();
    out.close();
    return flushed && entry.getZipError() == UNZ_OK && written == claimed;
}

// Moves unpacked files into the target and remembers each change, so that a failure can put
// the target back as it was: files it replaced are kept aside until the end.
class Placement {
public:
    explicit Placement(QString const& asideFolder)
        : m_aside(asideFolder)
    {
    }

    bool makeFolder(QString const& path)
    {
        QStringList missing;
        nearestOnDisk(path, missing);
        m_folders << missing;
        return QDir().mkpath(path) && QFileInfo(path).isDir();
    }

    bool placeFile(QString const& unpacked, QString const& path)
    {
        // Only files are put aside: a folder there would be lost with the staging folder.
        if (!makeFolder(QFileInfo(path).absolutePath()) || QFileInfo(path).isDir())
            return false;
        QString aside;
        if (hasEntry(path)) {
            aside = m_aside + QStringLiteral("/old") + QString::number(m_files.size());
            if (!renameOver(path, aside))
                return false;
        }
        m_files.append({ path, aside });
        return renameOver(unpacked, path);
    }

    void undo()
    {
        for (auto it = m_files.crbegin(); it != m_files.crend(); ++it) {
            QFile::remove(it->first);
            if (!it->second.isEmpty())
                renameOver(it->second, it->first);
        }
        removeFolders(m_folders);
    }

private:
    QString m_aside;
    QStringList m_folders;
    QList<QPair<QString, QString>> m_files;
};

// Every entry is unpacked into a hidden folder inside the target first, and only a complete
// set is moved into place.
bool unpackAll(QuaZip& zip, QString const& folder, QList<PlannedEntry> const& plan, quint64 budget)
{
    QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".unpacking-XXXXXX")));
    if (!staging.isValid())
        return false;
    QDir const target(folder);
    QString const stagingName = QFileInfo(staging.path()).fileName();
    int index = 0;
    for (bool more = zip.goToFirstFile(); more && index < plan.size(); more = zip.goToNextFile(), ++index) {
        PlannedEntry const& entry = plan.at(index);
        if (target.relativeFilePath(entry.path).section(QLatin1Char('/'), 0, 0) == stagingName)
            return false;
        if (!entry.isFolder
            && !unpackEntry(zip, staging.filePath(QString::number(index)), entry.size, budget))
            return false;
    }
    if (index != plan.size())
        return false;
    Placement placement(staging.path());
    for (index = 0; index < plan.size(); ++index) {
        PlannedEntry const& entry = plan.at(index);
        bool const placed = entry.isFolder
            ? placement.makeFolder(entry.path)
            : placement.placeFile(staging.filePath(QString::number(index)), entry.path);
        if (!placed) {
            placement.undo();
            return false;
        }
    }
    return true;
}

} // namespace

bool compress(QString const& folder, QString const& archivePath, QStringList const& skippedNames)
{
    if (archivePath.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // A target inside the packed folder, reached by name or through a link, would be packed
    // into itself or replace what it packs (the solution file chosen in the file dialog).
    // The folder the archive is written in counts too: a link there is replaced, not followed.
    QString const root = QFileInfo(folder).canonicalFilePath();
    QString const target = QFileInfo(archivePath).absoluteFilePath();
    QStringList missing;
    if (root.isEmpty() || leadsInto(target, root, missing)
        || leadsInto(QFileInfo(target).absolutePath(), root, missing))
        return false;
    if ((missing.isEmpty() || QDir().mkpath(missing.last()))
        && writeVerifiedArchive(folder, target, skippedNames))
        return true;
    removeFolders(missing);
    return false;
}

bool archiveTargetIsInside(QString const& archivePath, QString const& folder)
{
    QString const root = QFileInfo(folder).canonicalFilePath();
    QString const target = QFileInfo(archivePath).absoluteFilePath();
    QStringList missing;
    return root.isEmpty() || leadsInto(target, root, missing)
        || leadsInto(QFileInfo(target).absolutePath(), root, missing);
}

bool extract(QString const& archivePath, QString const& folder)
{
    return extract(archivePath, folder, ExtractLimits());
}

bool extract(QString const& archivePath, QString const& folder, ExtractLimits const& limits)
{
    QuaZip zip(archivePath);
    if (folder.isEmpty() || !zip.open(QuaZip::mdUnzip))
        return false;
    QList<PlannedEntry> plan;
    quint64 budget = 0;
    if (!planExtraction(zip, folder, limits, plan, budget))
        return false;
    QStringList created;
    nearestOnDisk(folder, created);
    if (QDir().mkpath(folder) && unpackAll(zip, folder, plan, budget))
        return true;
    removeFolders(created);
    return false;
}

ArchiveCheck checkArchive(
    QString const& archivePath, QString const& folder, ExtractLimits const& limits, QString* entryName)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return ArchiveCheck::Unreadable;
    int const count = zip.getEntriesCount();
    if (count < 0)
        return ArchiveCheck::Unreadable;
    if (count == 0)
        return ArchiveCheck::Empty;
    if (count > limits.entries)
        return ArchiveCheck::TooLarge;
    QDir const target(folder);
    quint64 const allowed = static_cast<quint64>(qMax<qint64>(0, limits.totalBytes));
    quint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return ArchiveCheck::Unreadable;
        if (isExpansionAbsurd(info, limits))
            return ArchiveCheck::TooLarge;
        PlannedEntry entry;
        if (!planEntry(zip, target, limits, entry)) {
            if (entryName != nullptr)
                *entryName = info.name;
            return ArchiveCheck::UnsafeEntry;
        }
        if (entry.size > allowed - total)
            return ArchiveCheck::TooLarge;
        total += entry.size;
    }
    return zip.getZipError() == UNZ_OK ? ArchiveCheck::Safe : ArchiveCheck::Unreadable;
}
