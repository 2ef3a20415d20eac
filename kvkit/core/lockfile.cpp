#include "lockfile.h"

#include "boundedfile.h"
#include "savefile.h"

#include <QFile>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {

// A lock holds an id and a host name.
constexpr qint64 maxLockSize = 4096;

} // namespace

LockRules::LockRules(int waitMs, int staleMs, int pollMs)
    : m_waitMs(waitMs)
    , m_staleMs(staleMs)
    , m_pollMs(pollMs)
{
}

void LockRules::setTimes(int waitMs, int staleMs)
{
    QMutexLocker const locker(&m_mutex);
    m_waitMs = waitMs;
    m_staleMs = staleMs;
    m_sightings.clear();
}

void LockRules::setWaitObserver(std::function<void()> observer)
{
    QMutexLocker const locker(&m_mutex);
    m_waitObserver = std::move(observer);
}

bool LockRules::seenLongEnough(QString const& path, QByteArray const& content)
{
    QMutexLocker const locker(&m_mutex);
    Sighting& sighting = m_sightings[path];
    if (!sighting.since.isValid() || sighting.content != content) {
        sighting.content = content;
        sighting.since.start();
        return false;
    }
    return sighting.since.hasExpired(m_staleMs);
}

void LockRules::forget(QString const& path)
{
    QMutexLocker const locker(&m_mutex);
    m_sightings.remove(path);
}

bool LockRules::waitedLongEnough(QElapsedTimer const& waited) const
{
    QMutexLocker const locker(&m_mutex);
    return waited.hasExpired(m_waitMs);
}

void LockRules::observeWait() const
{
    std::function<void()> observer;
    {
        QMutexLocker const locker(&m_mutex);
        observer = m_waitObserver;
    }
    if (observer)
        observer();
}

LockFile::LockFile(QString const& lockPath, LockRules& rules)
    : m_rules(rules)
    , m_path(lockPath)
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

LockRules& LockFile::defaultRules()
{
    static LockRules rules(6000, 5000, 20);
    return rules;
}

void LockFile::setTimes(int waitMs, int staleMs)
{
    defaultRules().setTimes(waitMs, staleMs);
}

void LockFile::setWaitObserver(std::function<void()> observer)
{
    defaultRules().setWaitObserver(std::move(observer));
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
        if (m_rules.seenLongEnough(m_path, holder)) {
            breakStale(holder);
            continue;
        }
        if (m_rules.waitedLongEnough(waited))
            return false;
        m_rules.observeWait();
        QThread::msleep(static_cast<unsigned long>(m_rules.pollMs()));
    }
}

void LockFile::breakStale(QByteArray const& seen)
{
    m_rules.forget(m_path);
    QString const moved
        = m_path + QLatin1Char('.') + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    if (!QFile::rename(m_path, moved))
        return;
    // Between our look and the move another program may have broken it and taken a fresh one.
    if (readBoundedFile(moved, maxLockSize) != seen && QFile::rename(moved, m_path))
        return;
    QFile::remove(moved);
}
