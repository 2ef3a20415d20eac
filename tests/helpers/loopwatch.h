#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Watches the GUI thread's event loop while it lives: a timer ticks every 20 ms and the longest
// time between two ticks is kept. A window whose loop is blocked shows a long gap.
class LoopWatch : public QObject {
    Q_OBJECT

public:
    LoopWatch();
    // The longest gap so far, counting the one still open, in milliseconds.
    qint64 longestGapMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
