#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QString>

#include <functional>

// An advisory lock beside a file that more than one program (on more than one computer) replaces
// after reading it: made only where none stands (an exclusive create, which file servers honour
// across computers), removed by its holder afterwards.
//
// A lock whose holder was killed stays behind. Its age is judged by this computer's own steady
// clock, never by the file's time (the clocks of two computers and of the server differ): a lock
// whose content has been seen unchanged for the stale time, over this and earlier waits of the
// program, is taken away. Usable from any thread.
class KVKIT_EXPORT LockFile {
public:
    // Waits up to the wait time for the lock at `lockPath`.
    explicit LockFile(QString const& lockPath);
    ~LockFile();
    LockFile(LockFile const&) = delete;
    LockFile& operator=(LockFile const&) = delete;

    bool isHeld() const { return m_held; }

    static void setTimes(int waitMs, int staleMs);
    // For tests: called (on the waiting thread) each time a lock is found held by another, before
    // the wait goes on.
    static void setWaitObserver(std::function<void()> observer);

private:
    bool take();
    // Moves a lock seen as `seen` away; one of another holder taken by mistake is put back.
    void breakStale(QByteArray const& seen);

    QString m_path;
    QByteArray m_token;
    bool m_held = false;
};
