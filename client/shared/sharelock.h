#pragma once

#include <QByteArray>
#include <QString>

// An advisory lock beside a file in the shared folder, taken by every computer of the same user
// before it writes that file: made only where none stands (an exclusive create, which file
// servers honour across computers), removed by its holder afterwards.
//
// A lock whose holder was killed stays behind. Its age is judged by this computer's own steady
// clock, never by the file's time (the clocks of two computers and of the server differ): a lock
// whose content has been seen unchanged for the stale time, over this and earlier waits of the
// program, is taken away. Its holder may still be alive on a share that hangs that long, so a
// writer also reads back what it wrote.
class ShareLock {
public:
    // Waits up to the wait time for the lock at `lockPath`.
    explicit ShareLock(QString const& lockPath);
    ~ShareLock();
    ShareLock(ShareLock const&) = delete;
    ShareLock& operator=(ShareLock const&) = delete;

    bool isHeld() const { return held; }

    static void setTimes(int waitMs, int staleMs);

private:
    bool take();
    // Moves a lock seen as `seen` away; one of another holder taken by mistake is put back.
    void breakStale(QByteArray const& seen);

    QString path;
    QByteArray token;
    bool held = false;
};
