#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class QApplication;
class QLockFile;
class QTranslator;
struct CommandLine;
struct TrainingSources;

// Makes the working folder the one that `line` names: the folder of --training, or with
// --from-menu the per-user training folder, laid out from `sources` when it is new. Otherwise,
// and when the per-user folder cannot be made, the client stays in the folder it was started in.
void enterWorkingFolder(CommandLine const& line, TrainingSources const& sources);

// The lock file that marks the working folder as used by a running client: "Client.lock" in the
// local data folder, which is made when missing. Null when that folder cannot be made.
QString workingFolderLockPath();

// What lockWorkingFolder found in the lock file's place.
enum class FolderLock {
    // This client holds the lock, or no lock file can be made at all: that stops nothing, the
    // saves report their own failures.
    Taken,
    HeldByRunningClient,
    // A lock that this computer cannot see end: a client's of another computer, or a live
    // process's of another account here. The learner may take it over (takeOverWorkingFolder).
    HeldElsewhere,
    // A folder with something in it stands where the lock file goes; it is left as it is.
    BlockedByFolder,
};

// Takes `lock`, made on `path`, for this client for as long as it lives. Two clients in one
// working folder would write the same solution files, the last writer dropping the other's
// answers. Only a live client's lock is respected, however old; whatever else stands in its
// place is taken over: the lock of a client that ended without removing it (killed, crashed, a
// reboot that gave its process id to another program), a file a power cut left empty or cut
// short, garbage, and anything that is no regular file (a link, removed itself and never what it
// leads to, a pipe, a device, an empty folder), which is never opened or read. QLockFile judges a
// lock of this computer by its process; one that another computer left (a working folder on a
// network share or a mapped drive) it cannot judge, and such a lock stays, except on Windows:
// there a live client's lock file cannot be removed, on a share as well, so one that can be
// removed is stale, whoever left it and whatever it holds.
// Where HeldElsewhere, `elsewhere` (when given) says whose the lock is.
struct LockHolder {
    // The other computer's name as the lock records it; empty for a lock of this computer.
    QString computer;
    // The account of the live process of this computer; empty for another computer's lock.
    QString account;
    // When the lock was taken, as its file's time tells; invalid when unknown.
    QDateTime since;
};
FolderLock lockWorkingFolder(QLockFile& lock, QString const& path, LockHolder* elsewhere = nullptr);

// Removes the lock file at `path` that a client elsewhere holds and takes `lock`, made on it: for
// a learner who says that client is no longer in use.
bool takeOverWorkingFolder(QLockFile& lock, QString const& path);

// lockWorkingFolder as the learner meets it: a lock held elsewhere is shown with the computer or
// the account and its time, and taken over only when the learner answers Yes (No has the focus
// and Escape); every refusal is shown in a box. True when `lock` is this client's.
bool claimWorkingFolder(QLockFile& lock, QString const& path);

// Loads into `translator` the client's own translation for `locale` (":/translations/praxel_<lang>.qm")
// and gives true when there is one. Russian is the source language and has none: false leaves the
// texts as written.
bool loadClientTranslation(QTranslator& translator, QLocale const& locale);

// What the program does once the application object exists: the desktop fonts, the client's
// translation for the system language or else Qt's Russian one, the working folder claimed, then the main
// window and the event loop. Returns the exit code; a working folder that another client uses is reported in
// a box and gives 1 at once, before the window is built or anything in the folder is read.
// `language` is the system's but for tests that need the Russian texts whatever the system speaks.
int runClient(QApplication& application, QLocale const& language = QLocale::system());
