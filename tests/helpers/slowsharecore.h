#pragma once

// The state behind SlowShare (slowshare.h), free of Qt so that the same code also builds as a
// preloadable module. Every function is thread-safe.

#include <string>

namespace slowsharecore {

// What an intercepted call did, for the per-kind counts.
enum class Kind {
    Open, // open, openat, creat, opendir
    Close, // close, closedir
    Read, // read, pread, sendfile from a share file
    Write, // write, pwrite, sendfile into a share file
    Sync, // fsync, fdatasync
    Stat, // stat family, statx, access, readlink, realpath
    MakeDir, // mkdir, mkdirat
    Remove, // unlink, unlinkat, rmdir
    Rename, // rename, renameat, renameat2
    Link, // link, linkat, symlink
    Change, // chmod, fchmod, truncate, ftruncate, utimensat, futimens
    Count
};

void start(std::string const& absoluteFolder);
void stop();
void setDelay(int ms);
void setReadOnly(bool on);
void setFailing(bool on);
void hang();
void release();
bool waitUntilBlocked(int timeoutMs);
long long operations();
long long operations(Kind kind);
void resetCount();

} // namespace slowsharecore
