#include "sharelock.h"

namespace {

LockRules& shareRules()
{
    // Longer than a store holds its lock on a working share, shorter than a store may take.
    static LockRules rules(10000, 8000, 50);
    return rules;
}

} // namespace

ShareLock::ShareLock(QString const& lockPath)
    : m_lock(lockPath, shareRules())
{
}

void ShareLock::setTimes(int waitMs, int staleMs)
{
    shareRules().setTimes(waitMs, staleMs);
}
