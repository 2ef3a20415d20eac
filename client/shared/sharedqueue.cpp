/*
 * Runs jobs one after another on a worker thread and hands their closures back to the application
 * object's event loop. post() wraps the job, the worker takes it from a mutex-guarded queue, and
 * its closure returns as a queued call. An atomic counter rises on enqueue and falls after that
 * call, so isBusy() covers the whole trip.
 */
#include "sharedqueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace SharedQueue {
namespace {

class SharedQueueThread : public QThread {
public:
    void enqueue(Job job)
    {
        QMutexLocker const lock(&mutex);
        jobs.enqueue(std::move(job));
        ++outstanding;
        wake.wakeOne();
    }

    std::atomic<int> outstanding { 0 };

protected:
    void run() override
    {
        for (;;) {
            Job job;
            {
                // Released before the job runs, so a slow job doesn't block enqueue().
                QMutexLocker const lock(&mutex);
                // Rechecked after each wake, since a wait condition may wake with the queue still
                // empty.
                while (jobs.isEmpty())
                    wake.wait(&mutex);
                job = jobs.dequeue();
            }
            Finish finish = job();
            // Counted down on the GUI thread once the closure ran, so that idle means settled.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, finish]() {
                    if (finish)
                        finish();
                    --outstanding;
                },
                Qt::QueuedConnection);
        }
    }

private:
    QMutex mutex;
    QWaitCondition wake;
    QQueue<Job> jobs;
};

// Never deleted: destroying a QThread that runs aborts the process.
SharedQueueThread* sharedQueueThread()
{
    static SharedQueueThread* const thread = [] {
        auto* made = new SharedQueueThread;
        made->start();
        return made;
    }();
    return thread;
}

} // namespace

void post(QObject* context, Job job)
{
    QPointer<QObject> const guard(context);
    // Tells a null context, whose closure runs regardless, from one destroyed since, whose guard
    // has also become null.
    bool const guarded = context != nullptr;
    sharedQueueThread()->enqueue([job, guard, guarded]() -> Finish {
        Finish const finish = job();
        return [finish, guard, guarded]() {
            if (finish && (!guarded || guard))
                finish();
        };
    });
}

bool isBusy()
{
    return sharedQueueThread()->outstanding > 0;
}

void exitNowIfBusy(int exitCode)
{
    if (!isBusy())
        return;
    // _Exit neither flushes stdio buffers nor runs static destructors, so pending output is
    // flushed by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

bool waitUntilIdle(int timeoutMs)
{
    QDeadlineTimer const deadline(timeoutMs);
    // Closures arrive as events of this thread: without processing them here the counter would not
    // reach zero.
    while (isBusy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return !isBusy();
}

} // namespace SharedQueue
