#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// Makes showInExplorer harmless in a test: the session bus points nowhere, so no file manager
// service is asked, and the "xdg-open" first on PATH only records what it was asked to open and
// exits with success, or, once made to fail, with the code of an opener that found no program.
// Make it before anything in the process opens the session bus, and keep it for the whole run.
// On Windows the explorer that showInExplorer starts is a stand-in that records the folder it
// was asked to show; a failing one cannot be started, so nothing is recorded then.
class FakeXdgOpen {
public:
    FakeXdgOpen();
    ~FakeXdgOpen();
    FakeXdgOpen(FakeXdgOpen const&) = delete;
    FakeXdgOpen& operator=(FakeXdgOpen const&) = delete;

    bool isReady() const { return m_ready; }
    // The argument of every call so far, in order.
    QStringList openedPaths() const;
    // Waits for the calls started so far to land and gives them: it makes a call of its own and
    // waits (five seconds at most) until that is recorded, which also stays in the record. A
    // lone "(no answer from xdg-open)" when it never is.
    QStringList callsStartedSoFar();
    // Forgets the calls so far and succeeds again.
    void clear();
    // From now on every call is recorded and then exits with 3.
    void setFailing(bool failing);

private:
    // A call of the fake's own, after every call started before it.
    bool startOwnCall();

    QTemporaryDir m_dir;
    QByteArray m_previousPath;
    QByteArray m_previousBus;
    bool m_ready = false;
};
