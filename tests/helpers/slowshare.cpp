/*
 * Forwards each call to slowsharecore, which uses no Qt types and holds the state for the whole
 * process, so there is one share at a time.
 */
#include "slowshare.h"

#include "slowsharecore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void SlowShare::start(QString const& folder)
{
    // The core compares paths as text, so the folder is made absolute and cleaned, then encoded to
    // the bytes Qt hands to file calls.
    slowsharecore::start(
        QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).toStdString());
}

void SlowShare::stop()
{
    slowsharecore::stop();
}
void SlowShare::setDelay(int ms)
{
    slowsharecore::setDelay(ms);
}
void SlowShare::setReadOnly(bool on)
{
    slowsharecore::setReadOnly(on);
}
void SlowShare::setFailing(bool on)
{
    slowsharecore::setFailing(on);
}
void SlowShare::hang()
{
    slowsharecore::hang();
}
void SlowShare::release()
{
    slowsharecore::release();
}
bool SlowShare::waitUntilBlocked(int timeoutMs)
{
    return slowsharecore::waitUntilBlocked(timeoutMs);
}
long long SlowShare::operations()
{
    return slowsharecore::operations();
}
void SlowShare::resetCount()
{
    slowsharecore::resetCount();
}

long long SlowShare::operations(Kind kind)
{
    return slowsharecore::operations(kind);
}
