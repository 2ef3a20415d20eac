#include "lockfile.h"

#include "boundedfile.h"
#include "savefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {

int lockWaitMs = 6000;
int staleLockMs = 5000;
constexpr int pollMs = 20;
// A lock holds an id and a host name.
constexpr qint64 maxLockSize = 4096;

// When a lock's content was first seen, by lock path: a lock left by a killed program ages over
// several waits.
struct Sighting {
    QByteArray content;
    QElapsedTimer since;
};
QMutex sightingsMutex;
QHash<QString, Sighting> sightings;
std::function<void()> waitObserver;

bool seenLongEnough(QString const& path, QByteArray const& content)
{
    QMutexLocker const locker(&sightingsMutex);
    Sighting& sighting = sightings[path];
    if (!sighting.since.isValid() || sighting.content != content) {
        sighting.content = content;
        sighting.since.start();
        return false;
    }
    return sighting.since.hasExpired(staleLockMs);
}

void forget(QString const& path)
{
    QMutexLocker const locker(&sightingsMutex);
    sightings.remove(path);
}

} // namespace

LockFile::LockFile(QString const& lockPath)
    : m_path(lockPath)
    , m_token(QUuid::createUuid().toByteArray() + ' ' + QSysInfo::machineHostName().toUtf8())
{
    m_held = !m_path.isEmpty() && take();
}

LockFile::~LockFile()
{
    if (!m_held)
        return;
    // Another program may have judged it stale and taken it meanwhile: only our own goes.
    if (readBoundedFile(m_path, maxLockSize) != m_token)
        return;
    // On Windows another computer reading it can stand in the way for a moment.
    retryWhileBusy(
        [this]() { return QFile::remove(m_path) || !QFile::exists(m_path) ? Attempt::Done : Attempt::Busy; });
}

void LockFile::setTimes(int waitMs, int staleMs)
{
    QMutexLocker const locker(&sightingsMutex);
    lockWaitMs = waitMs;
    staleLockMs = staleMs;
    sightings.clear();
}

void LockFile::setWaitObserver(std::function<void()> observer)
{
    waitObserver = std::move(observer);
}

bool LockFile::take()
{
    QElapsedTimer waited;
    waited.start();
    int unseen = 0;
    for (;;) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            bool const written = writeAll(file, m_token);
            file.close();
            if (!written)
                file.remove();
            return written;
        }
        QByteArray const holder = readBoundedFile(m_path, maxLockSize);
        // Neither made nor readable twice running: a read-only or failing folder, or one gone.
        // Once may be a holder that removed it in between.
        if (holder.isNull()) {
            if (++unseen > 1)
                return false;
            continue;
        }
        unseen = 0;
        if (seenLongEnough(m_path, holder)) {
            breakStale(holder);
            continue;
        }
        if (waited.hasExpired(lockWaitMs))
            return false;
        if (waitObserver)
            waitObserver();
        QThread::msleep(pollMs);
    }
}

void LockFile::breakStale(QByteArray const& seen)
{
    forget(m_path);
    QString const moved
        = m_path + QLatin1Char('.') + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    if (!QFile::rename(m_path, moved))
        return;
    // Between our look and the move another program may have broken it and taken a fresh one.
    if (readBoundedFile(moved, maxLockSize) != seen && QFile::rename(moved, m_path))
        return;
    QFile::remove(moved);
}
