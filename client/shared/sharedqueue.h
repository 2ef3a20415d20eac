#pragma once

#include <QObject>
#include <functional>

// The one thread that works on the shared solutions folder. A file server can be slow, hang or
// vanish; the window must stay alive meanwhile, and two writes of the same solution must never
// run at once. So every share operation is a job here, run one at a time in the order queued.
//
// A job owns everything it works on (paths, names, Solution values) and touches no state of the
// GUI thread. It gives back a closure, which runs later on the GUI thread, in queue order, unless
// `context` has been destroyed by then. The thread is never stopped while a job may be blocked in
// the system: it lives as long as the process.
namespace SharedQueue {

using Finish = std::function<void()>;
using Job = std::function<Finish()>;

void post(QObject* context, Job job);

// A job queued or running.
bool isBusy();

// At the end of the program: when a job is still blocked in the system, ends the process at once
// with `exitCode` (everything local is on disk by then), so that no static state is torn down
// under it. Returns when the queue is idle.
void exitNowIfBusy(int exitCode);

// Waits, running the GUI thread's events, until the queue is idle and its closures have run, or
// `timeoutMs` passed; true when idle. For tests and the synchronous loading of the registry.
bool waitUntilIdle(int timeoutMs);

} // namespace SharedQueue
