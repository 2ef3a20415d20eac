#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Why a file could not be written, as far as the folder it goes into tells afterwards: the
// learner's and the organiser's messages name the cause they can mend.
enum class WriteFailure {
    None,
    // The file system has less room left than the content needs.
    NoSpace,
    // The folder cannot be written to by this user (or the file is read-only on Windows).
    NoPermission,
    // The folder the file goes into is not there (a share that went away, a removed folder).
    MissingFolder,
    // A name that Windows would change or refuse; nothing was tried.
    NameRefused,
    // Another program held the old file for longer than the retries wait.
    Busy,
    // Anything else: a read error of the source, a write error that left no trace.
    Other,
};

// What a writer gives: true when the whole new content is in place; otherwise why not, and the
// file it was about.
struct KVKIT_EXPORT WriteResult {
    WriteFailure failure = WriteFailure::None;
    QString filePath;

    static WriteResult failed(WriteFailure failure, QString const& filePath);
    bool ok() const { return failure == WriteFailure::None; }
    explicit operator bool() const { return ok(); }
};

// The reason in words, to follow a message's own sentence ("на диске нет места"); empty for None
// and Other, where nothing more is known.
KVKIT_EXPORT QString writeFailureText(WriteFailure failure);

// `message` (a whole sentence) followed by the reason ("… Причина: на диске нет места."), or alone
// where nothing more is known.
KVKIT_EXPORT QString withReason(QString const& message, WriteFailure failure);

// Why writing `size` bytes into `fileName` fails or failed, judged from the folder it goes into.
KVKIT_EXPORT WriteFailure diagnoseWriteFailure(QString const& fileName, qint64 size);

// True only when `device` took every byte. A full disk can make one large write come back
// short without reporting an error, so the count is what decides.
KVKIT_EXPORT bool writeAll(QIODevice& device, QByteArray const& bytes);

// Replaces `fileName` by `bytes` through a temporary file beside it: either the complete new
// content is in place, or the old file (or its absence) is left exactly as it was. A file name
// that Windows would change or refuse (isPlainFolderName) is refused on every platform. A link in
// the file's place is never written through: it is taken away and the new file takes its place
// (a failed save may then leave no file there). Where a
// program holding the old file open stands in the way (Windows), the save is tried again briefly,
// as retryWhileBusy does, before it fails.
KVKIT_EXPORT WriteResult saveWhole(QString const& fileName, QByteArray const& bytes);

// saveWhole for content that `write` puts into the temporary file; false from `write` cancels
// the save. `write` is called again from the start when the save is tried again. `size`, where
// known, tells a full disk from other failures.
KVKIT_EXPORT WriteResult saveWritten(
    QString const& fileName, std::function<bool(QIODevice&)> const& write, qint64 size = 0);

// Moves the file `from` over `to` in one step, replacing a file there: Qt's rename refuses an
// existing target. On failure both stay as they were. On Windows absolute paths go to the system
// as windowsLongPath gives them, and a rename that another program briefly stands in the way of
// is tried again as retryWhileBusy does.
KVKIT_EXPORT bool renameOver(QString const& from, QString const& to);

// One try of an operation that another program can stand in the way of for a moment (an open
// handle of an antivirus scanner or an indexer on Windows).
enum class Attempt {
    Done,
    Busy,
    Failed,
};

// Calls `attempt` until it is done or fails otherwise than by being busy, at most a few times:
// before each new try `wait` is called with the pause in milliseconds, the pauses together at
// most `maxBusyWaitMs`. True when an attempt was done.
constexpr int maxBusyWaitMs = 1000;
KVKIT_EXPORT bool retryWhileBusy(
    std::function<Attempt()> const& attempt, std::function<void(int)> const& wait = nullptr);

// `path` as the Windows API takes it beyond 260 characters: an absolute path ("C:/a/b",
// "//server/share/b") in native separators after the prefix "\\?\" ("\\?\UNC\" for a share); any
// other path in native separators only, as is one that has a prefix already. The path must be
// clean (no "." or ".." segments): the prefix turns off the system's own clean-up.
KVKIT_EXPORT QString windowsLongPath(QString const& path);
