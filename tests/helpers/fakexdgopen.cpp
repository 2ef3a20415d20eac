/*
 * Puts a script named xdg-open ahead of the real one for the object's life, so that what the
 * program opens is written to a file and not shown on the desktop. The script and the test talk
 * only through files in a temporary folder: a record with one line per call, and a mark whose
 * presence makes calls fail. PATH and the session bus address belong to the whole process and are
 * put back by the destructor.
 */
#include "fakexdgopen.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

QString const recordName = QStringLiteral("xdg-open.calls");
QString const ownCall = QStringLiteral("(the fake's own call)");
QString const failMarkName = QStringLiteral("xdg-open.fails");

} // namespace

FakeXdgOpen::FakeXdgOpen()
    : m_previousPath(qgetenv("PATH"))
    , m_previousBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    if (!m_dir.isValid())
        return;
    // The paths stand in single quotes in the script, so spaces in them do no harm, but a single
    // quote would break it.
    QByteArray const record = QFile::encodeName(m_dir.filePath(recordName));
    QByteArray const failMark = QFile::encodeName(m_dir.filePath(failMarkName));
    // One line per call; 3 is xdg-open's code for "no program to open it with".
    QByteArray const body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\nif [ -e '" + failMark
        + "' ]; then exit 3; fi\nexit 0\n";
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly) || script.write(body) != body.size())
        return;
    // The file is closed before anyone can run it: the text must be written out, and Linux refuses
    // to execute a file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The rest of PATH is kept after the fake's folder, so other programs are still found.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_previousPath);
    // No socket exists at this address, so a request to open something over the session bus cannot
    // get round the script.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
        "unix:path=" + QFile::encodeName(m_dir.filePath(QStringLiteral("no-bus"))));
    m_ready = true;
}

FakeXdgOpen::~FakeXdgOpen()
{
    qputenv("PATH", m_previousPath);
    // A null value means the variable was not set before, which differs from set but empty, so it
    // is removed again.
    if (m_previousBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus);
}

QStringList FakeXdgOpen::openedPaths() const
{
    QFile file(m_dir.filePath(recordName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FakeXdgOpen::callsStartedSoFar()
{
    // This stands apart from an empty list, so a test that expects no calls cannot pass because
    // the script did not run.
    QStringList const noAnswer { QStringLiteral("(no answer from xdg-open)") };
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), { ownCall }))
        return noAnswer;
    // Detached programs write their lines some time after they are started. The fake therefore
    // adds a call of its own last and waits up to 5 seconds for its line before reading the
    // others.
    if (!QTest::qWaitFor([this] { return openedPaths().contains(ownCall); }, 5000))
        return noAnswer;
    QStringList calls = openedPaths();
    calls.removeAll(ownCall);
    return calls;
}

void FakeXdgOpen::clear()
{
    QFile::remove(m_dir.filePath(recordName));
    setFailing(false);
}

void FakeXdgOpen::setFailing(bool failing)
{
    QFile mark(m_dir.filePath(failMarkName));
    // Opening for writing creates the empty file; the script checks only that it exists.
    if (failing)
        mark.open(QIODevice::WriteOnly);
    else
        mark.remove();
}
