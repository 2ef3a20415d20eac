#pragma once

#include "kvkit_export.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

// The times of one kind of lock, and what its waits have seen of the locks they met: each kind
// (the review store's, the client's shared solution files') keeps its own, so that setting one's
// times for a test leaves the other's alone. Usable from any thread.
class KVKIT_EXPORT LockRules {
public:
    // A lock is waited for up to `waitMs`, looked at again every `pollMs`, and taken away once its
    // content has been seen unchanged for `staleMs`.
    LockRules(int waitMs, int staleMs, int pollMs);
    LockRules(LockRules const&) = delete;
    LockRules& operator=(LockRules const&) = delete;

    // Sets both times and forgets what was seen.
    void setTimes(int waitMs, int staleMs);
    // For tests: called (on the waiting thread) each time a lock is found held by another, before
    // the wait goes on.
    void setWaitObserver(std::function<void()> observer);

private:
    friend class LockFile;
    struct Sighting {
        QByteArray content;
        QElapsedTimer since;
    };
    // Whether the lock at `path` has shown `content` for the stale time, over this and earlier
    // waits; a changed content starts the time again.
    bool seenLongEnough(QString const& path, QByteArray const& content);
    void forget(QString const& path);
    bool waitedLongEnough(QElapsedTimer const& waited) const;
    int pollMs() const { return m_pollMs; }
    void observeWait() const;

    mutable QMutex m_mutex;
    int m_waitMs;
    int m_staleMs;
    int const m_pollMs;
    // When a lock's content was first seen, by lock path: a lock left by a killed program ages
    // over several waits.
    QHash<QString, Sighting> m_sightings;
    std::function<void()> m_waitObserver;
};

// An advisory lock beside a file that more than one program (on more than one computer) replaces
// after reading it: made only where none stands (an exclusive create, which file servers honour
// across computers), removed by its holder afterwards.
//
// A lock whose holder was killed stays behind. Its age is judged by this computer's own steady
// clock, never by the file's time (the clocks of two computers and of the server differ): a lock
// whose content has been seen unchanged for the stale time of its rules, over this and earlier
// waits of the program, is taken away. Usable from any thread.
class KVKIT_EXPORT LockFile {
public:
    // Waits up to the wait time of `rules` for the lock at `lockPath`.
    explicit LockFile(QString const& lockPath, LockRules& rules = defaultRules());
    ~LockFile();
    LockFile(LockFile const&) = delete;
    LockFile& operator=(LockFile const&) = delete;

    bool isHeld() const { return m_held; }

    // The rules of locks made without rules of their own (the review store's): a wait of 6 s, a
    // stale time of 5 s.
    static LockRules& defaultRules();
    // The same as defaultRules().setTimes and setWaitObserver.
    static void setTimes(int waitMs, int staleMs);
    static void setWaitObserver(std::function<void()> observer);

private:
    bool take();
    // Moves a lock seen as `seen` away; one of another holder taken by mistake is put back.
    void breakStale(QByteArray const& seen);

    LockRules& m_rules;
    QString m_path;
    QByteArray m_token;
    bool m_held = false;
};
