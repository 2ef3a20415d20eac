/*
 * Measures event loop stalls: a tick restarts the clock, and a query also counts the time still
 * running.
 */
#include "loopwatch.h"

LoopWatch::LoopWatch()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &LoopWatch::tick);
    m_sinceTick.start();
    m_timer.start();
}

qint64 LoopWatch::longestGapMs() const
{
    return qMax(m_longest, m_sinceTick.elapsed());
}

void LoopWatch::tick()
{
    m_longest = qMax(m_longest, m_sinceTick.restart());
}
