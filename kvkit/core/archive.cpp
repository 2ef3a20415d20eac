#include "archive.h"

#include "boundedfile.h"
#include "fileutils.h"
#include "listing.h"
#include "pathnames.h"
#include "savefile.h"
#include "validators.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUuid>
#include <QtEndian>

#include <quazip/JlCompress.h>
#include <quazip/quacrc32.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>

namespace {

qint64 const readChunkSize = 64 * 1024;
quint32 const unixFileTypeMask = 0170000;
quint32 const unixSymbolicLink = 0120000;
quint16 const utf8NameFlag = 0x0800;
quint16 const unicodePathField = 0x7075;
char const unicodePathVersion = 1;
int const unicodePathHeaderSize = 5;
int const reserveTries = 16;
int const reservedNameLength = 12;

bool hasEntry(QString const& path)
{
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

// Where `path` will be once its missing parts are made: the part on disk with its links resolved,
// the rest as named; empty when a link cannot be resolved. `missing` gets the parts not on disk.
QString pathOnceMade(QString const& path, QStringList& missing)
{
    missing.clear();
    QFileInfo const onDisk = nearestOnDisk(path, missing);
    QString const resolved = onDisk.canonicalFilePath();
    if (resolved.isEmpty() || missing.isEmpty())
        return resolved;
    return QDir(resolved).filePath(QDir(onDisk.absoluteFilePath()).relativeFilePath(missing.last()));
}

// Whether `path` is, or through links leads to, a place inside `canonicalRoot`, names compared as
// Windows compares them ("src./a.zip" is inside "src" there); a link that cannot be resolved
// counts as leading there. `missing` gets the parts of it not on disk.
bool leadsInto(QString const& path, QString const& canonicalRoot, QStringList& missing)
{
    QString const made = pathOnceMade(path, missing);
    return made.isEmpty() || mayLieWithin(made, canonicalRoot);
}

// Whether an archive at the absolute `target`, or the folder it is written in, would be inside
// `canonicalRoot`; `missingFolders` gets the folders that writing it has to make.
bool targetLeadsInto(QString const& target, QString const& canonicalRoot, QStringList& missingFolders)
{
    return canonicalRoot.isEmpty() || leadsInto(target, canonicalRoot, missingFolders)
        || leadsInto(QFileInfo(target).absolutePath(), canonicalRoot, missingFolders);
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
    // Opened as every other file: the archive lies in the target's folder, where anyone may
    // have put something else in its place since it was written.
    QFile file;
    if (!openBoundedFile(path, AnyFileSize, file).isOpen())
        return false;
    QuaZip zip(&file);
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

bool addFolderEntry(QuaZip& zip, QString const& name, QString const& path)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name + QLatin1Char('/'), path), nullptr, 0, 0))
        return false;
    entry.close();
    return entry.getZipError() == ZIP_OK;
}

// Packs the file at `path` as the entry `name`, as JlCompress::compressFile does, but opens the
// file as every other file is opened.
bool addFileEntry(QuaZip& zip, QString const& name, QString const& path)
{
    QFile source;
    if (!openBoundedFile(path, AnyFileSize, source).isOpen())
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path)))
        return false;
    bool const copied = JlCompress::copyData(source, entry) && entry.getZipError() == ZIP_OK;
    entry.close();
    return copied && entry.getZipError() == ZIP_OK;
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
        if (!addFileEntry(zip, root.relativeFilePath(filePath), filePath))
            return false;
    }
    return true;
}

// A new empty file of a free name beside `target`, really closed again: QTemporaryFile keeps its
// handle open after close(), and on Windows that handle, sharing no delete access, makes the
// rename over the target fail. Empty when none could be made.
QString reserveBeside(QString const& target)
{
    for (int i = 0; i < reserveTries; ++i) {
        QString const name
            = target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(reservedNameLength);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return name;
        }
        // Only a taken name is worth another try.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return QString();
    }
    return QString();
}

// Every QuaZip object ends within, so nothing of ours holds the file afterwards.
bool packVerified(QString const& folder, QString const& path, QStringList const& skipped)
{
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        bool const packed = packFolder(zip, QDir(folder), folder, skipped);
        zip.close();
        if (!packed || zip.getZipError() != ZIP_OK)
            return false;
    }
    if (!isCompleteArchive(path))
        return false;
    // The archive is meant to be handed on, whatever the process's umask.
    return QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

bool writeVerifiedArchive(QString const& folder, QString const& target, QStringList const& skipped)
{
    QString const temporaryPath = reserveBeside(target);
    if (temporaryPath.isEmpty())
        return false;
    if (packVerified(folder, temporaryPath, skipped) && renameOver(temporaryPath, target))
        return true;
    QFile::remove(temporaryPath);
    return false;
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

// Where a decoded name may take its letters from: Latin, Cyrillic and their punctuation. A
// name in code page 866 that happens to be valid UTF-8 decodes to letters of other scripts.
bool isNameLetter(QChar c)
{
    ushort const code = c.unicode();
    return code < 0x80 || (code >= 0x00A0 && code <= 0x024F) || (code >= 0x0400 && code <= 0x04FF)
        || (code >= 0x2000 && code <= 0x206F) || code == 0x2116;
}

// Debian's Info-ZIP zip 3.0 writes UTF-8 names with neither the UTF-8 flag nor its own field.
// Such a name is taken as UTF-8 when its bytes are valid UTF-8 beyond ASCII and decode to
// letters a name is made of; any other bare name is in the archives' code page (IBM 866):
// that code page's capitals are UTF-8 continuation bytes, so its Russian names are almost
// never valid UTF-8.
QString bareUtf8Name(QByteArray const& headerName)
{
    bool const beyondAscii
        = std::any_of(headerName.cbegin(), headerName.cend(), [](char byte) { return (byte & 0x80) != 0; });
    if (!beyondAscii)
        return QString();
    QString const name = strictUtf8(headerName);
    return std::all_of(name.cbegin(), name.cend(), isNameLetter) ? name : QString();
}

// The entry's name as the archive means it.
QString entryName(QuaZipFileInfo64 const& info, QByteArray const& headerName)
{
    if ((info.flags & utf8NameFlag) != 0)
        return info.name;
    QString const unicodeName = unicodePathName(info.extra, headerName);
    if (!unicodeName.isEmpty())
        return unicodeName;
    QString const bareName = bareUtf8Name(headerName);
    return bareName.isEmpty() ? info.name : bareName;
}

struct PlannedEntry {
    // As the archive names it, cleaned: "sub/a.txt", "sub" for the folder entry "sub/".
    QString name;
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
    QString const name = entryName(info, headerName);
    if (name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) || isSymbolicLink(info)
        || isExpansionAbsurd(info, limits))
        return false;
    planned.name = QDir::cleanPath(name);
    planned.path = pathInside(folder, name);
    planned.isFolder = name.endsWith(QLatin1Char('/'));
    planned.size = planned.isFolder ? 0 : info.uncompressedSize;
    return !planned.path.isNull() && fitsTarget(planned);
}

// Two spellings that Windows takes for one name ("Doc.txt" and "doc.txt", "a" and "a.", also as
// folders: "Sub/a" and "sub/b") would unpack there into one file or folder where the archive
// holds two, so an archive holding both is refused on every platform.
class SpellingCheck {
public:
    // False when a part of the relative `name` was spelled otherwise before.
    bool takes(QString const& name)
    {
        QString prefix;
        for (QString const& segment : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            prefix = prefix.isEmpty() ? segment : prefix + QLatin1Char('/') + segment;
            QString const key = windowsPathKey(prefix);
            auto const known = m_spellings.constFind(key);
            if (known == m_spellings.constEnd())
                m_spellings.insert(key, prefix);
            else if (*known != prefix)
                return false;
        }
        return true;
    }

private:
    QHash<QString, QString> m_spellings;
};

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
    SpellingCheck spellings;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        PlannedEntry entry;
        if (!planEntry(zip, target, limits, entry) || !spellings.takes(entry.name)
            || entry.size > budget - total)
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
    if (targetLeadsInto(target, root, missing))
        return false;
    // Windows would make "a./x.zip" as "a/x.zip" and open a device for "nul.zip".
    if (!isPlainFolderName(QFileInfo(target).fileName()) || !allNamesPlain(missing))
        return false;
    if ((missing.isEmpty() || QDir().mkpath(missing.last()))
        && writeVerifiedArchive(folder, target, skippedNames))
        return true;
    removeFolders(missing);
    return false;
}

bool archiveTargetIsInside(QString const& archivePath, QString const& folder)
{
    QStringList missing;
    return targetLeadsInto(
        QFileInfo(archivePath).absoluteFilePath(), QFileInfo(folder).canonicalFilePath(), missing);
}

bool extract(QString const& archivePath, QString const& folder)
{
    return extract(archivePath, folder, ExtractLimits());
}

bool extract(QString const& archivePath, QString const& folder, ExtractLimits const& limits)
{
    QFile file;
    if (folder.isEmpty() || !openBoundedFile(archivePath, limits.archiveBytes(), file).isOpen())
        return false;
    QuaZip zip(&file);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    QList<PlannedEntry> plan;
    quint64 budget = 0;
    if (!planExtraction(zip, folder, limits, plan, budget))
        return false;
    QStringList created;
    nearestOnDisk(folder, created);
    if (!allNamesPlain(created))
        return false;
    if (QDir().mkpath(folder) && unpackAll(zip, folder, plan, budget))
        return true;
    removeFolders(created);
    return false;
}

ArchiveCheck checkArchive(
    QString const& archivePath, QString const& folder, ExtractLimits const& limits, QString* entryName)
{
    QFile file;
    FileRefusal const refusal = openBoundedFile(archivePath, limits.archiveBytes(), file).refusal;
    if (refusal == FileRefusal::NotAFile)
        return ArchiveCheck::NotAFile;
    if (refusal == FileRefusal::TooLarge)
        return ArchiveCheck::FileTooLarge;
    if (refusal != FileRefusal::None)
        return ArchiveCheck::Unreadable;
    QuaZip zip(&file);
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
    SpellingCheck spellings;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return ArchiveCheck::Unreadable;
        if (isExpansionAbsurd(info, limits))
            return ArchiveCheck::TooLarge;
        PlannedEntry entry;
        if (!planEntry(zip, target, limits, entry) || !spellings.takes(entry.name)) {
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
