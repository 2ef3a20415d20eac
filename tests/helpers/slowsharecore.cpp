// The interposed C library calls of SlowShare. Each definition here preempts the C library's (and
// AddressSanitizer's interceptor, which is a definition in a shared object too) for the whole
// process, Qt included; the real function is the next one, found with dlsym(RTLD_NEXT). While
// the share is stopped a call costs one atomic load more than the real one.
//
// The list is what Qt 5.15 on glibc 2.36 calls for QFile, QSaveFile (an O_TMPFILE file in the
// target's folder, linkat from /proc/self/fd to the name, rename over an existing one), QDir,
// QDirIterator and QFileInfo, as traced with strace and read from libQt5Core's imports, and the
// plain and *at siblings a test or the client may use besides. Calls glibc makes inside itself
// (realpath's readlink, opendir's open, readdir's getdents) do not come through here, which is
// why realpath, opendir and readdir are interposed themselves.

#undef _FORTIFY_SOURCE
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "slowsharecore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The release store in start pairs with the acquire load in active, so a thread that sees the
// share started also sees the counters already reset.
std::atomic<bool> g_active { false };
std::atomic<int> g_delayMs { 0 };
std::atomic<bool> g_readOnly { false };
std::atomic<bool> g_failing { false };
std::atomic<bool> g_hanging { false };
// One counter for each Kind, indexed by its value; Kind::Count only gives the array its size.
std::atomic<long long> g_counts[static_cast<int>(slowsharecore::Kind::Count)] {};

// The mutex guards prefix, fds and blocked. g_hanging is changed under it too, so that a call
// about to wait cannot miss a release.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::string prefix;
    std::unordered_map<int, std::string> fds; // descriptors opened under the share, by path
    // Calls now waiting inside enter; waitUntilBlocked looks for a value above zero.
    int blocked = 0;
};

// Never destroyed: calls keep coming from other threads and exit handlers after main returns.
State& state()
{
    // A local static is built on first use, so an interposed call that arrives before main finds
    // it ready.
    static State* const s = new State;
    return *s;
}

bool active()
{
    return g_active.load(std::memory_order_acquire);
}

// `path` (absolute) without empty, "." and ".." components; no look at the file system.
std::string cleaned(std::string const& path)
{
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        // The last component has no slash after it; min then turns npos into the path's length.
        // For "/a/b" the ends are 0, 2 and 4, giving "", "a" and "b".
        std::size_t const end = std::min(path.find('/', i), path.size());
        std::string const part = path.substr(i, end - i);
        if (part == "..") {
            // Drops the last kept component: "/a/b/../c" goes from "/a/b" to "/a" and ends as
            // "/a/c". With nothing kept, the erase from 0 leaves it empty, so "/.." becomes "/".
            std::size_t const slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = end + 1;
    }
    return out.empty() ? std::string("/") : out;
}

// The absolute path that `path` names relative to `dirfd`; false when that cannot be told
// (a descriptor that was not opened under the share).
bool absolutePath(int dirfd, char const* path, std::string& out)
{
    if (path == nullptr)
        return false;
    if (path[0] == '/') {
        out = cleaned(path);
        return true;
    }
    std::string base;
    if (dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return false;
        base = cwd;
    } else {
        // The path is copied while the lock is held, since another thread may close the descriptor
        // and erase its entry.
        std::lock_guard<std::mutex> lock(state().mutex);
        auto const found = state().fds.find(dirfd);
        if (found == state().fds.end())
            return false;
        base = found->second;
    }
    // An empty path stands for the base itself, which is how calls with AT_EMPTY_PATH name a
    // descriptor. Otherwise "/share" and "a/../b" join to "/share/a/../b", cleaned to "/share/b".
    out = cleaned(path[0] == '\0' ? base : base + '/' + path);
    return true;
}

// Takes the mutex itself, so a caller must not hold it: std::mutex is not recursive.
bool underPrefix(std::string const& path)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    std::string const& prefix = state().prefix;
    // With no folder set, the comparison below would match every absolute path.
    if (prefix.empty())
        return false;
    // Root needs its own case: for "/home" the test below would find 'h', not a slash, after the
    // prefix "/".
    if (prefix == "/")
        return true;
    // The prefix must end at a component boundary: with "/tmp/s", the paths "/tmp/s" and
    // "/tmp/s/a" match but "/tmp/s2" does not.
    return path.compare(0, prefix.size(), prefix) == 0
        && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// Tests the atomic flag first, so a stopped share costs no string work and no lock. `resolved` is
// written only when the answer is true.
bool onShare(int dirfd, char const* path, std::string* resolved = nullptr)
{
    if (!active())
        return false;
    std::string absolute;
    if (!absolutePath(dirfd, path, absolute) || !underPrefix(absolute))
        return false;
    if (resolved != nullptr)
        *resolved = absolute;
    return true;
}

bool onShare(char const* path)
{
    return onShare(AT_FDCWD, path);
}

// Knows only descriptors recorded by openOnShare or opendir since the last start; one obtained in
// another way, by dup say, is not in the map and passes through.
bool shareFd(int fd)
{
    if (!active())
        return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().fds.count(fd) != 0;
}

// Ignores the -1 of a failed open. An entry already under this number is replaced, because the
// kernel hands out closed numbers again.
void track(int fd, std::string const& path)
{
    if (fd < 0)
        return;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().fds[fd] = path;
}

// Finds and erases in one locked step, so of two threads closing the same number only one is told
// it was on the share.
bool untrack(int fd)
{
    if (!active())
        return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().fds.erase(fd) != 0;
}

// The share's behaviour for one call: 0 to go on with the real call, else the errno to fail with.
int enter(slowsharecore::Kind kind, bool changes, bool counted = true)
{
    // Locking and sleeping may change errno, while the caller expects to see only what the real
    // call does to it.
    int const saved = errno;
    // Counted before any waiting, so a call blocked in a hang already shows in operations().
    if (counted)
        g_counts[static_cast<int>(kind)].fetch_add(1);
    if (g_hanging.load()) {
        State& s = state();
        std::unique_lock<std::mutex> lock(s.mutex);
        // The share may have been released between the first look and taking the lock. The flag
        // changes only under this mutex, so this second look decides.
        if (g_hanging.load()) {
            ++s.blocked;
            // Wakes waitUntilBlocked, which shares this condition variable with the calls waiting
            // for release; each waiter tests its own condition again.
            s.changed.notify_all();
            // The wait gives up the mutex, so other calls can join the hang and release can get
            // in.
            s.changed.wait(lock, [] { return !g_hanging.load(); });
            --s.blocked;
        }
    }
    // Read after the hang, not before: stop zeroes the delay and then releases, so a call it lets
    // go does not sleep any more.
    int const delay = g_delayMs.load();
    if (counted && delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    errno = saved;
    // Failing is tested before read-only, so with both set a write gives EIO, not EROFS.
    if (g_failing.load())
        return EIO;
    if (changes && g_readOnly.load())
        return EROFS;
    return 0;
}

// Sets errno and gives the failure value of the call's return type: null for realpath or opendir,
// -1 for the calls returning a number.
template <typename R> R failed(int error)
{
    errno = error;
    if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else
        return R(-1);
}

// Runs `call` as the share would when `shared`, else as it is.
template <typename Call> auto guarded(bool shared, slowsharecore::Kind kind, bool changes, Call call)
{
    using R = decltype(call());
    // `shared` was settled before any waiting, so a call that hangs while the share is stopped
    // still finishes here, by running the real call.
    if (shared) {
        if (int const error = enter(kind, changes))
            return failed<R>(error);
    }
    return call();
}

// Tells whether an open must fail on a read-only share. O_TMPFILE contains the O_DIRECTORY bit on
// Linux, so the whole value is compared: O_RDONLY | O_DIRECTORY on a folder gives false, O_RDONLY
// | O_CREAT gives true.
bool opensForChange(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0
        || (flags & O_TMPFILE) == O_TMPFILE;
}

// The flags with which open has a mode argument. O_TMPFILE is compared whole here too, or a plain
// O_DIRECTORY open would seem to carry one.
bool takesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Runs the real open once the share lets it through, then records the descriptor with its cleaned
// path, so that later calls on it, or relative to it, are known to be on the share.
template <typename Open> int openOnShare(int dirfd, char const* path, int flags, Open open)
{
    std::string resolved;
    if (!onShare(dirfd, path, &resolved))
        return open();
    if (int const error = enter(slowsharecore::Kind::Open, opensForChange(flags)))
        return failed<int>(error);
    int const fd = open();
    // track locks and may allocate, which can change errno; a caller whose open failed needs the
    // value the real call left.
    int const saved = errno;
    // Recorded before the caller learns the number, so its first read or write is already treated
    // as on the share.
    track(fd, resolved);
    errno = saved;
    return fd;
}

// A read-only share still says that a name is taken, as a read-only mount does, so that a caller
// can tell "exists" from "cannot create".
template <typename Make> int makeDirOnShare(int dirfd, char const* path, Make make)
{
    if (!onShare(dirfd, path))
        return make();
    // Only EROFS is looked at again below; the EIO of a failing share is returned whether or not
    // the name exists.
    int error = enter(slowsharecore::Kind::MakeDir, true);
    if (error == EROFS) {
        using Real = int (*)(int, char const*, int, int);
        // The next definition is called directly, so this probe is not counted, delayed or refused
        // as a call of its own. Links are not followed, so a dangling link also counts as a taken
        // name, as it does for mkdir.
        static Real const realFaccessat = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "faccessat"));
        if (realFaccessat(dirfd, path, F_OK, AT_SYMLINK_NOFOLLOW) == 0)
            error = EEXIST;
    }
    return error != 0 ? failed<int>(error) : make();
}

// A path of the form /proc/self/fd/N for a descriptor opened under the share (linkat of an
// O_TMPFILE file).
bool namesShareFd(char const* path)
{
    static char const prefix[] = "/proc/self/fd/";
    if (path == nullptr || std::strncmp(path, prefix, sizeof prefix - 1) != 0)
        return false;
    char* end = nullptr;
    // sizeof includes the closing null, so sizeof prefix - 1 is the 14 characters of the text and
    // the number starts right after them.
    long const fd = std::strtol(path + sizeof prefix - 1, &end, 10);
    // A number must be there and end the text: "/proc/self/fd/7" asks about descriptor 7, while
    // "/proc/self/fd/" and "/proc/self/fd/7/x" give false.
    return end != path + sizeof prefix - 1 && *end == '\0' && shareFd(static_cast<int>(fd));
}

// Reading a variadic argument the caller did not pass is undefined, so it is fetched only when the
// flags call for it; otherwise 0 goes on to a real call that ignores it.
int modeArgument(int flags, va_list args)
{
    return takesMode(flags) ? va_arg(args, int) : 0;
}

} // namespace

// Each function keeps its own pointer, looked up once on its first call. RTLD_NEXT skips the
// definition in this object; calling plain open inside open would recurse without end.
#define SLOWSHARE_REAL(name)                                                                                 \
    static auto const real_##name = reinterpret_cast<decltype(&::name)>(dlsym(RTLD_NEXT, #name))

using slowsharecore::Kind;

extern "C" {

// C has no way to pass "..." on, so the mode is taken out here and handed to the real call as a
// named argument.
int open(char const* path, int flags, ...)
{
    SLOWSHARE_REAL(open);
    va_list args;
    va_start(args, flags);
    int const mode = modeArgument(flags, args);
    va_end(args);
    return openOnShare(AT_FDCWD, path, flags, [&] { return real_open(path, flags, mode); });
}

// A symbol of its own: code built for 64-bit file offsets can bind to this name, and would pass by
// the share if only open were defined. The other 64 variants below are here for the same reason.
int open64(char const* path, int flags, ...)
{
    SLOWSHARE_REAL(open64);
    va_list args;
    va_start(args, flags);
    int const mode = modeArgument(flags, args);
    va_end(args);
    return openOnShare(AT_FDCWD, path, flags, [&] { return real_open64(path, flags, mode); });
}

// A relative path is resolved against the folder recorded for `dirfd`; if that descriptor is not a
// share one, the call passes through.
int openat(int dirfd, char const* path, int flags, ...)
{
    SLOWSHARE_REAL(openat);
    va_list args;
    va_start(args, flags);
    int const mode = modeArgument(flags, args);
    va_end(args);
    return openOnShare(dirfd, path, flags, [&] { return real_openat(dirfd, path, flags, mode); });
}

int openat64(int dirfd, char const* path, int flags, ...)
{
    SLOWSHARE_REAL(openat64);
    va_list args;
    va_start(args, flags);
    int const mode = modeArgument(flags, args);
    va_end(args);
    return openOnShare(dirfd, path, flags, [&] { return real_openat64(dirfd, path, flags, mode); });
}

// creat takes no flags, so the ones it stands for are given to openOnShare, which makes it count
// as a change.
int creat(char const* path, mode_t mode)
{
    SLOWSHARE_REAL(creat);
    return openOnShare(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, [&] { return real_creat(path, mode); });
}

int creat64(char const* path, mode_t mode)
{
    SLOWSHARE_REAL(creat64);
    return openOnShare(
        AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, [&] { return real_creat64(path, mode); });
}

// The descriptor is closed whatever the share does, as the kernel does.
int close(int fd)
{
    SLOWSHARE_REAL(close);
    // The entry goes before the descriptor is closed. Once closed, another thread's open may get
    // the same number and record it, and erasing afterwards would drop that new entry.
    if (!untrack(fd))
        return real_close(fd);
    int const error = enter(Kind::Close, false);
    int const result = real_close(fd);
    // The share's error wins over the real result: a failing share reports -1 with EIO although
    // the descriptor is gone, so the caller must not close it again.
    return error != 0 ? failed<int>(error) : result;
}

// The descriptor alone decides; its path was matched when it was opened.
ssize_t read(int fd, void* buffer, size_t count)
{
    SLOWSHARE_REAL(read);
    return guarded(shareFd(fd), Kind::Read, false, [&] { return real_read(fd, buffer, count); });
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    SLOWSHARE_REAL(pread);
    return guarded(shareFd(fd), Kind::Read, false, [&] { return real_pread(fd, buffer, count, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    SLOWSHARE_REAL(pread64);
    return guarded(shareFd(fd), Kind::Read, false, [&] { return real_pread64(fd, buffer, count, offset); });
}

// Marked as a change, so a descriptor opened for writing earlier starts to fail with EROFS once
// the share is set read-only.
ssize_t write(int fd, void const* buffer, size_t count)
{
    SLOWSHARE_REAL(write);
    return guarded(shareFd(fd), Kind::Write, true, [&] { return real_write(fd, buffer, count); });
}

ssize_t pwrite(int fd, void const* buffer, size_t count, off_t offset)
{
    SLOWSHARE_REAL(pwrite);
    return guarded(shareFd(fd), Kind::Write, true, [&] { return real_pwrite(fd, buffer, count, offset); });
}

ssize_t pwrite64(int fd, void const* buffer, size_t count, off64_t offset)
{
    SLOWSHARE_REAL(pwrite64);
    return guarded(shareFd(fd), Kind::Write, true, [&] { return real_pwrite64(fd, buffer, count, offset); });
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) noexcept
{
    SLOWSHARE_REAL(sendfile);
    // The receiving side sets the kind: a copy within the share counts once, as a Write, and one
    // from the share to elsewhere is a Read, which a read-only share allows.
    bool const into = shareFd(out);
    return guarded(into || shareFd(in), into ? Kind::Write : Kind::Read, into,
        [&] { return real_sendfile(out, in, offset, count); });
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) noexcept
{
    SLOWSHARE_REAL(sendfile64);
    bool const into = shareFd(out);
    return guarded(into || shareFd(in), into ? Kind::Write : Kind::Read, into,
        [&] { return real_sendfile64(out, in, offset, count); });
}

// Not marked as a change, so syncing still works on a read-only share; a failing one gives EIO.
int fsync(int fd)
{
    SLOWSHARE_REAL(fsync);
    return guarded(shareFd(fd), Kind::Sync, false, [&] { return real_fsync(fd); });
}

int fdatasync(int fd)
{
    SLOWSHARE_REAL(fdatasync);
    return guarded(shareFd(fd), Kind::Sync, false, [&] { return real_fdatasync(fd); });
}

int ftruncate(int fd, off_t length) noexcept
{
    SLOWSHARE_REAL(ftruncate);
    return guarded(shareFd(fd), Kind::Change, true, [&] { return real_ftruncate(fd, length); });
}

int ftruncate64(int fd, off64_t length) noexcept
{
    SLOWSHARE_REAL(ftruncate64);
    return guarded(shareFd(fd), Kind::Change, true, [&] { return real_ftruncate64(fd, length); });
}

int truncate(char const* path, off_t length) noexcept
{
    SLOWSHARE_REAL(truncate);
    return guarded(onShare(path), Kind::Change, true, [&] { return real_truncate(path, length); });
}

int truncate64(char const* path, off64_t length) noexcept
{
    SLOWSHARE_REAL(truncate64);
    return guarded(onShare(path), Kind::Change, true, [&] { return real_truncate64(path, length); });
}

int fchmod(int fd, mode_t mode) noexcept
{
    SLOWSHARE_REAL(fchmod);
    return guarded(shareFd(fd), Kind::Change, true, [&] { return real_fchmod(fd, mode); });
}

int chmod(char const* path, mode_t mode) noexcept
{
    SLOWSHARE_REAL(chmod);
    return guarded(onShare(path), Kind::Change, true, [&] { return real_chmod(path, mode); });
}

int futimens(int fd, timespec const times[2]) noexcept
{
    SLOWSHARE_REAL(futimens);
    return guarded(shareFd(fd), Kind::Change, true, [&] { return real_futimens(fd, times); });
}

int utimensat(int dirfd, char const* path, timespec const times[2], int flags) noexcept
{
    SLOWSHARE_REAL(utimensat);
    // A null path means the descriptor itself, which absolutePath cannot resolve, so the
    // descriptor map is asked.
    bool const shared = path == nullptr ? shareFd(dirfd) : onShare(dirfd, path);
    return guarded(shared, Kind::Change, true, [&] { return real_utimensat(dirfd, path, times, flags); });
}

int fstat(int fd, struct stat* buffer) noexcept
{
    SLOWSHARE_REAL(fstat);
    return guarded(shareFd(fd), Kind::Stat, false, [&] { return real_fstat(fd, buffer); });
}

int fstat64(int fd, struct stat64* buffer) noexcept
{
    SLOWSHARE_REAL(fstat64);
    return guarded(shareFd(fd), Kind::Stat, false, [&] { return real_fstat64(fd, buffer); });
}

int stat(char const* path, struct stat* buffer) noexcept
{
    SLOWSHARE_REAL(stat);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_stat(path, buffer); });
}

int stat64(char const* path, struct stat64* buffer) noexcept
{
    SLOWSHARE_REAL(stat64);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_stat64(path, buffer); });
}

// The path is matched as text, so a link lying on the share counts wherever it points, here as in
// stat.
int lstat(char const* path, struct stat* buffer) noexcept
{
    SLOWSHARE_REAL(lstat);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_lstat(path, buffer); });
}

int lstat64(char const* path, struct stat64* buffer) noexcept
{
    SLOWSHARE_REAL(lstat64);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_lstat64(path, buffer); });
}

int fstatat(int dirfd, char const* path, struct stat* buffer, int flags) noexcept
{
    SLOWSHARE_REAL(fstatat);
    return guarded(
        onShare(dirfd, path), Kind::Stat, false, [&] { return real_fstatat(dirfd, path, buffer, flags); });
}

int fstatat64(int dirfd, char const* path, struct stat64* buffer, int flags) noexcept
{
    SLOWSHARE_REAL(fstatat64);
    return guarded(
        onShare(dirfd, path), Kind::Stat, false, [&] { return real_fstatat64(dirfd, path, buffer, flags); });
}

int statx(int dirfd, char const* path, int flags, unsigned int mask, struct statx* buffer) noexcept
{
    SLOWSHARE_REAL(statx);
    // With an empty path and a share descriptor, onShare resolves to the descriptor's own path, so
    // a query by descriptor is covered too.
    return guarded(onShare(dirfd, path), Kind::Stat, false,
        [&] { return real_statx(dirfd, path, flags, mask, buffer); });
}

// Asking for write access on a read-only share is answered as a read-only mount answers it.
int access(char const* path, int how) noexcept
{
    SLOWSHARE_REAL(access);
    // R_OK | W_OK is refused with EROFS on a read-only share, while R_OK or F_OK alone goes on to
    // the real call.
    return guarded(onShare(path), Kind::Stat, (how & W_OK) != 0, [&] { return real_access(path, how); });
}

int faccessat(int dirfd, char const* path, int how, int flags) noexcept
{
    SLOWSHARE_REAL(faccessat);
    return guarded(onShare(dirfd, path), Kind::Stat, (how & W_OK) != 0,
        [&] { return real_faccessat(dirfd, path, how, flags); });
}

ssize_t readlink(char const* path, char* buffer, size_t size) noexcept
{
    SLOWSHARE_REAL(readlink);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_readlink(path, buffer, size); });
}

ssize_t readlinkat(int dirfd, char const* path, char* buffer, size_t size) noexcept
{
    SLOWSHARE_REAL(readlinkat);
    return guarded(
        onShare(dirfd, path), Kind::Stat, false, [&] { return real_readlinkat(dirfd, path, buffer, size); });
}

// The result is a pointer, so guarded reports a failure as null with errno set.
char* realpath(char const* path, char* resolved) noexcept
{
    SLOWSHARE_REAL(realpath);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_realpath(path, resolved); });
}

char* canonicalize_file_name(char const* path) noexcept
{
    SLOWSHARE_REAL(canonicalize_file_name);
    return guarded(onShare(path), Kind::Stat, false, [&] { return real_canonicalize_file_name(path); });
}

int mkdir(char const* path, mode_t mode) noexcept
{
    SLOWSHARE_REAL(mkdir);
    return makeDirOnShare(AT_FDCWD, path, [&] { return real_mkdir(path, mode); });
}

int mkdirat(int dirfd, char const* path, mode_t mode) noexcept
{
    SLOWSHARE_REAL(mkdirat);
    return makeDirOnShare(dirfd, path, [&] { return real_mkdirat(dirfd, path, mode); });
}

int rmdir(char const* path) noexcept
{
    SLOWSHARE_REAL(rmdir);
    return guarded(onShare(path), Kind::Remove, true, [&] { return real_rmdir(path); });
}

int unlink(char const* path) noexcept
{
    SLOWSHARE_REAL(unlink);
    return guarded(onShare(path), Kind::Remove, true, [&] { return real_unlink(path); });
}

// Counts as Remove with or without AT_REMOVEDIR, so it covers both unlink and rmdir.
int unlinkat(int dirfd, char const* path, int flags) noexcept
{
    SLOWSHARE_REAL(unlinkat);
    return guarded(
        onShare(dirfd, path), Kind::Remove, true, [&] { return real_unlinkat(dirfd, path, flags); });
}

int rename(char const* from, char const* to) noexcept
{
    SLOWSHARE_REAL(rename);
    // One end on the share is enough. onShare counts nothing itself, so a rename with both ends
    // there is still one operation.
    return guarded(onShare(from) || onShare(to), Kind::Rename, true, [&] { return real_rename(from, to); });
}

int renameat(int fromDir, char const* from, int toDir, char const* to) noexcept
{
    SLOWSHARE_REAL(renameat);
    return guarded(onShare(fromDir, from) || onShare(toDir, to), Kind::Rename, true,
        [&] { return real_renameat(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, char const* from, int toDir, char const* to, unsigned int flags) noexcept
{
    SLOWSHARE_REAL(renameat2);
    return guarded(onShare(fromDir, from) || onShare(toDir, to), Kind::Rename, true,
        [&] { return real_renameat2(fromDir, from, toDir, to, flags); });
}

int link(char const* from, char const* to) noexcept
{
    SLOWSHARE_REAL(link);
    return guarded(onShare(from) || onShare(to), Kind::Link, true, [&] { return real_link(from, to); });
}

int linkat(int fromDir, char const* from, int toDir, char const* to, int flags) noexcept
{
    SLOWSHARE_REAL(linkat);
    // As text, "/proc/self/fd/7" lies outside the share folder, so the source is also looked up as
    // a descriptor.
    bool const shared = onShare(toDir, to) || onShare(fromDir, from) || namesShareFd(from);
    return guarded(shared, Kind::Link, true, [&] { return real_linkat(fromDir, from, toDir, to, flags); });
}

// The target is only text stored in the link, so the place of the new link alone decides.
int symlink(char const* target, char const* path) noexcept
{
    SLOWSHARE_REAL(symlink);
    return guarded(onShare(path), Kind::Link, true, [&] { return real_symlink(target, path); });
}

DIR* opendir(char const* path)
{
    SLOWSHARE_REAL(opendir);
    std::string resolved;
    if (!onShare(AT_FDCWD, path, &resolved))
        return real_opendir(path);
    if (int const error = enter(Kind::Open, false))
        return failed<DIR*>(error);
    DIR* const dir = real_opendir(path);
    int const saved = errno;
    // The stream's descriptor is recorded so that readdir and closedir can recognise the listing,
    // and *at calls relative to it can be resolved.
    if (dir != nullptr)
        track(dirfd(dir), resolved);
    errno = saved;
    return dir;
}

// A listing's entries come in one batch on a real share, so the entries themselves are neither
// counted nor delayed; they still fail and hang with the share.
struct dirent* readdir(DIR* dir)
{
    SLOWSHARE_REAL(readdir);
    if (shareFd(dirfd(dir))) {
        // The last argument turns off both counting and delay. A failure is null with errno set to
        // EIO, which a caller can tell from the end of the listing, where errno stays as it was.
        if (int const error = enter(Kind::Read, false, false))
            return failed<struct dirent*>(error);
    }
    return real_readdir(dir);
}

struct dirent64* readdir64(DIR* dir)
{
    SLOWSHARE_REAL(readdir64);
    if (shareFd(dirfd(dir))) {
        if (int const error = enter(Kind::Read, false, false))
            return failed<struct dirent64*>(error);
    }
    return real_readdir64(dir);
}

int closedir(DIR* dir)
{
    SLOWSHARE_REAL(closedir);
    // The descriptor is asked for while the stream is still open, and its entry erased here
    // because the C library's own close inside closedir does not come through the close above.
    if (!untrack(dirfd(dir)))
        return real_closedir(dir);
    int const error = enter(Kind::Close, false);
    int const result = real_closedir(dir);
    return error != 0 ? failed<int>(error) : result;
}

} // extern "C"

namespace slowsharecore {

void start(std::string const& absoluteFolder)
{
    State& s = state();
    {
        // Folder, descriptors and counters are set before the flag goes up, so a call that sees
        // the share active finds them ready. The delay and modes are left alone, so they may be
        // set before start.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.prefix = cleaned(absoluteFolder);
        s.fds.clear();
    }
    resetCount();
    g_active.store(true, std::memory_order_release);
}

// A call still blocked in hang() is let go, so that nothing waits for a share that is gone.
void stop()
{
    // The flag goes down first, so new calls pass through. Delay and modes are cleared before
    // release, so that calls leaving the hang go straight on to the real call.
    g_active.store(false, std::memory_order_release);
    g_delayMs.store(0);
    g_readOnly.store(false);
    g_failing.store(false);
    // release takes the mutex itself, so it must come before the lock below; the other way round
    // would deadlock.
    release();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().prefix.clear();
    state().fds.clear();
}

void setDelay(int ms)
{
    // A negative delay counts as none.
    g_delayMs.store(ms > 0 ? ms : 0);
}
void setReadOnly(bool on)
{
    g_readOnly.store(on);
}
void setFailing(bool on)
{
    g_failing.store(on);
}

void hang()
{
    // Sets the flag under the mutex that enter holds for its second look, so the two cannot
    // interleave.
    std::lock_guard<std::mutex> lock(state().mutex);
    g_hanging.store(true);
}

void release()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    g_hanging.store(false);
    // Lets go of all waiting calls at once; each then goes on to the delay and mode checks in
    // enter.
    s.changed.notify_all();
}

bool waitUntilBlocked(int timeoutMs)
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Returns at once if a call is already blocked; otherwise enter's notify wakes it, and at the
    // timeout the result is whether one is blocked by then.
    return s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.blocked > 0; });
}

long long operations()
{
    // The counters are read one after another, so with calls still running on other threads the
    // sum is no exact snapshot.
    long long total = 0;
    for (auto const& count : g_counts)
        total += count.load();
    return total;
}

long long operations(Kind kind)
{
    return g_counts[static_cast<int>(kind)].load();
}

void resetCount()
{
    for (auto& count : g_counts)
        count.store(0);
}

} // namespace slowsharecore
