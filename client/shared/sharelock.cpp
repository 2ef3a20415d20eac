#include "sharelock.h"

#include "boundedfile.h"
#include "savefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {

// Longer than a store holds its lock on a working share, shorter than a store may take.
int lockWaitMs = 10000;
int staleLockMs = 8000;
constexpr int pollMs = 50;
// A lock holds an id and a host name.
constexpr qint64 maxLockSize = 4096;

// When a lock's content was first seen, by lock path: a lock left by a killed program ages over
// several stores. Touched by the share thread only.
struct Sighting {
    QByteArray content;
    QElapsedTimer since;
};
QHash<QString, Sighting> sightings;

bool seenLongEnough(QString const& path, QByteArray const& content)
{
    Sighting& sighting = sightings[path];
    if (!sighting.since.isValid() || sighting.content != content) {
        sighting.content = content;
        sighting.since.start();
        return false;
    }
    return sighting.since.hasExpired(staleLockMs);
}

} // namespace

ShareLock::ShareLock(QString const& lockPath)
    : path(lockPath)
    , token(QUuid::createUuid().toByteArray() + ' ' + QSysInfo::machineHostName().toUtf8())
{
    held = !path.isEmpty() && take();
}

ShareLock::~ShareLock()
{
    if (!held)
        return;
    // Another computer may have judged it stale and taken it meanwhile: only our own goes.
    if (readBoundedFile(path, maxLockSize) != token)
        return;
    // On Windows another computer reading it can stand in the way for a moment.
    retryWhileBusy(
        [this]() { return QFile::remove(path) || !QFile::exists(path) ? Attempt::Done : Attempt::Busy; });
}

void ShareLock::setTimes(int waitMs, int staleMs)
{
    lockWaitMs = waitMs;
    staleLockMs = staleMs;
    sightings.clear();
}

bool ShareLock::take()
{
    QElapsedTimer waited;
    waited.start();
    int unseen = 0;
    for (;;) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            bool const written = writeAll(file, token);
            file.close();
            if (!written)
                file.remove();
            return written;
        }
        QByteArray const holder = readBoundedFile(path, maxLockSize);
        // Neither made nor readable twice running: a read-only or failing share, a folder gone.
        // Once may be a holder that removed it in between.
        if (holder.isNull()) {
            if (++unseen > 1)
                return false;
            continue;
        }
        unseen = 0;
        if (seenLongEnough(path, holder)) {
            breakStale(holder);
            continue;
        }
        if (waited.hasExpired(lockWaitMs))
            return false;
        QThread::msleep(pollMs);
    }
}

void ShareLock::breakStale(QByteArray const& seen)
{
    sightings.remove(path);
    QString const moved
        = path + QLatin1Char('.') + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    if (!QFile::rename(path, moved))
        return;
    // Between our look and the move another computer may have broken it and taken a fresh one.
    if (readBoundedFile(moved, maxLockSize) != seen && QFile::rename(moved, path))
        return;
    QFile::remove(moved);
}
