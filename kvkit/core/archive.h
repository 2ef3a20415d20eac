#pragma once

#include "kvkit_export.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What `extract` unpacks at most. A small archive can claim or hold gigabytes (an archive
// bomb), so these are checked before anything is written.
constexpr qint64 maxExtractedBytes = qint64(1) << 30;
constexpr int maxExtractedEntries = 10000;
// An entry larger than this may expand by at most `maxExpansionRatio` times its packed size.
constexpr qint64 expansionCheckedBytes = qint64(4) << 20;
constexpr qint64 maxExpansionRatio = 1000;
// Room in an archive file for an entry's headers and name, beyond its data.
constexpr qint64 archiveEntryOverhead = 4 * 1024;

struct ExtractLimits {
    // The free space of the target's disk lowers this further.
    qint64 totalBytes = maxExtractedBytes;
    int entries = maxExtractedEntries;
    qint64 checkedEntryBytes = expansionCheckedBytes;
    qint64 expansionRatio = maxExpansionRatio;

    // The largest archive file that is opened at all: what may be unpacked, stored as it is (a
    // packed entry is never much larger), with room for the headers of every entry and for the
    // archive's closing records.
    qint64 archiveBytes() const
    {
        return totalBytes + totalBytes / 1024 + qint64(entries) * archiveEntryOverhead + 64 * 1024;
    }
};

// Writes a zip archive of the contents of `folder` (entry names relative to it, in code page
// IBM 866 after KVKit::init()). The archive is made beside `archivePath`, read back whole, and only
// then takes its place: on failure an older file of that name stays as it was. Missing parent
// folders of `archivePath` are created (and removed again on failure). A target that is, or leads
// through links to, a place inside `folder` is refused with nothing changed: the archive
// would otherwise replace what it packs; names are compared there as Windows compares them
// (archiveTargetIsInside). An archive name or a missing folder name that is no plain folder name
// (isPlainFolderName) is refused too. Files whose names match one of the wildcard patterns
// `skippedNames` are left out, at any depth.
KVKIT_EXPORT bool compress(
    QString const& folder, QString const& archivePath, QStringList const& skippedNames = QStringList());

// Whether an archive written at `archivePath` would land inside `folder`, by name or through
// links, as compress refuses it; true also when `folder` is not on disk. Names are compared as
// Windows compares them, on every platform: letter case aside, each segment without its trailing
// dots and spaces ("src./a.zip" and "SRC/a.zip" land inside "src"). For callers that pack a
// copy of `folder` and must refuse the same targets.
KVKIT_EXPORT bool archiveTargetIsInside(QString const& archivePath, QString const& folder);

// Unpacks `archivePath` into `folder`, creating it when missing. Every entry is checked first: an
// absolute name, a drive letter, a backslash, a ".." component, a NUL character or a symbolic
// link, a segment that is no plain folder name (isPlainFolderName: "a.", "con.txt"), two names
// that Windows takes for one (letter case aside, without trailing dots and spaces: "Doc.txt" and
// "doc.txt", also as folders), more entries or more bytes than `limits` allow (or than the disk
// has free), or an absurd expansion ratio make the result false and nothing is written. Missing
// folders of `folder` are made only when their names are plain. The bytes really
// unpacked must match what each entry claims. An entry without the UTF-8 flag whose Unicode
// Path extra field matches its header name takes the name from that field. On any failure the
// target is left as it was. An archive without entries or that cannot be read also gives false,
// and so does one that is no regular file or is larger than `limits.archiveBytes()`: it is
// opened as readBoundedFile opens a file, so a pipe in its place never blocks.
KVKIT_EXPORT bool extract(QString const& archivePath, QString const& folder);
KVKIT_EXPORT bool extract(QString const& archivePath, QString const& folder, ExtractLimits const& limits);

enum class ArchiveCheck {
    Safe,
    Unreadable,
    Empty,
    UnsafeEntry,
    TooLarge,
    // A folder, a device, a pipe or a link to one in the archive's place.
    NotAFile,
    // The archive file itself is larger than `ExtractLimits::archiveBytes()`.
    FileTooLarge,
};

// Whether `extract` with `limits` would unpack `archivePath` into `folder`, and if not, why: it
// is no regular file or too large a file, it cannot be read, it has no entries, an entry may not be written
// there (its name then in `entryName`), or it holds more entries or bytes than `limits` allow. Nothing is
// written; the disk's free space is left to `extract` itself.
KVKIT_EXPORT ArchiveCheck checkArchive(QString const& archivePath, QString const& folder,
    ExtractLimits const& limits, QString* entryName = nullptr);
