#pragma once

#include "lockfile.h"

#include <QString>

// An advisory lock beside a file in the shared folder, taken by every computer of the same user
// before it writes that file: the library's LockFile (lockfile.h) under rules of its own, a wait
// of 10 s and a stale time of 8 s (a lock seen unchanged that long by this computer's clock is
// taken away). Its holder may still be alive on a share that hangs that long, so a writer also
// reads back what it wrote.
class ShareLock {
public:
    // Waits up to the wait time for the lock at `lockPath`.
    explicit ShareLock(QString const& lockPath);
    ShareLock(ShareLock const&) = delete;
    ShareLock& operator=(ShareLock const&) = delete;

    bool isHeld() const { return m_lock.isHeld(); }

    static void setTimes(int waitMs, int staleMs);

private:
    LockFile m_lock;
};
