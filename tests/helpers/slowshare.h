#pragma once

#include "slowsharecore.h"

#include <QString>

// A slow, hanging, failing or read-only network share, in process: while started, the C library's
// file-system calls (open, read, write, fdatasync, close, the stat family and statx, access,
// readlink, realpath, mkdir, rmdir, rename, renameat2, unlink, link, linkat, chmod, utimensat,
// opendir, readdir, closedir and their *at siblings) on paths under one folder, and on the
// descriptors opened there, behave as the share is set to; every other call passes through.
// It covers Qt's QFile, QSaveFile, QDir, QDirIterator and QFileInfo as well as plain calls, from
// any thread.
//
// - A path is on the share when, made absolute against the current folder (or against the folder
//   of a share descriptor for an *at call), it is the folder or lies below it, compared as text:
//   no links are followed, the folder is a plain one the test made.
// - Each call on the share counts, waits while the share hangs, sleeps for the delay, then fails
//   with EIO when failing, or with EROFS when read-only and the call would create, write, rename,
//   remove or change anything (mkdir of a name that exists still says EEXIST, and access for
//   writing says EROFS, as on a read-only mount); otherwise the real call runs. A descriptor is
//   closed even when close fails. A listing counts and sleeps once, at opendir; its entries only
//   fail and hang.
// - stop() lets blocked calls go and returns the share to a plain folder; while stopped each call
//   costs one atomic load. Start and stop from the test's thread, outside any running call.
//
// The definitions live in the test executable (linking this library's object pulls them in) and
// preempt the C library's and AddressSanitizer's for Qt too; the real ones are reached through
// dlsym(RTLD_NEXT). The same code is the preloadable module `slowshare_preload` for running a
// whole program over a slow share, set by environment:
//   KVK_SLOWSHARE_DIR=<folder> KVK_SLOWSHARE_DELAY_MS=<ms> KVK_SLOWSHARE_MODE=readonly|failing|hang
//   LD_PRELOAD=<build>/tests/helpers/libslowshare_preload.so <program>
// A program built with AddressSanitizer also needs ASAN_OPTIONS=verify_asan_link_order=0, since
// the module then comes before the sanitizer's runtime.
// "hang" holds every call on the share for the rest of the run.
class SlowShare {
public:
    // What a call on the share did, for operations(Kind).
    using Kind = slowsharecore::Kind;

    static void start(QString const& folder);
    static void stop();
    static void setDelay(int ms);
    static void setReadOnly(bool on);
    static void setFailing(bool on);
    static void hang();
    static void release();
    // True once a call is blocked in a hang, false when none is within `timeoutMs`.
    static bool waitUntilBlocked(int timeoutMs);
    // The calls on the share since start() or resetCount().
    static long long operations();
    static long long operations(Kind kind);
    static void resetCount();
};
