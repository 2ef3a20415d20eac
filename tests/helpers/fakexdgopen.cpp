/*
 * Puts a recording program in a temporary folder and leads the calls of the tested code to it:
 * through setExplorerProgramForTests on Windows, through PATH elsewhere. The record file is the
 * only link between the two sides: each call appends a line, and openedPaths reads them back. The
 * constructor sets m_ready as its last step, so a setup that broke off shows in isReady().
 */
#include "fakexdgopen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#ifdef Q_OS_WIN
#include "desktophelpers.h"
#endif

namespace {

QString const recordName = QStringLiteral("xdg-open.calls");
QString const ownCall = QStringLiteral("(the fake's own call)");
QString const failMarkName = QStringLiteral("xdg-open.fails");
#ifdef Q_OS_WIN
// Not "explorer.exe": Wine would start its own explorer of that name instead.
QString const explorerName = QStringLiteral("fakeexplorer.exe");
QString const explorerRecordName = QStringLiteral("explorer.calls");

// The folder an explorer command line shows: the item's folder after "/select,", else the folder.
QString shownFolder(QString line)
{
    // For example, /select,"C:\a\b.txt" loses its first 8 characters and the quotes, becomes
    // C:/a/b.txt and gives C:/a, while "C:\a" without the prefix gives C:/a itself.
    bool const selects = line.startsWith(QStringLiteral("/select,"));
    if (selects)
        line.remove(0, 8);
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    QString const path = QDir::fromNativeSeparators(line);
    return selects ? QFileInfo(path).path() : path;
}
#endif

} // namespace

#ifdef Q_OS_WIN
// On Windows showInExplorer starts the explorer of a folder the test names: a stand-in that
// records its command line. A failing explorer is one that cannot be started.
FakeXdgOpen::FakeXdgOpen()
{
    if (!m_dir.isValid() || !QFile::copy(QStringLiteral(KVK_FAKE_EXPLORER), m_dir.filePath(explorerName)))
        return;
    setExplorerProgramForTests(m_dir.filePath(explorerName));
    m_ready = true;
}

FakeXdgOpen::~FakeXdgOpen()
{
    // The program lies in m_dir, which is deleted after this body, so its path must not stay set.
    setExplorerProgramForTests(QString());
}

QStringList FakeXdgOpen::openedPaths() const
{
    QFile file(m_dir.filePath(explorerRecordName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (QString const& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths << shownFolder(line.trimmed());
    return paths;
}

bool FakeXdgOpen::startOwnCall()
{
    QProcess own;
    own.setProgram(m_dir.filePath(explorerName));
    // Native arguments reach the command line as they are, without the quotes Qt would add around
    // a text with spaces.
    own.setNativeArguments(ownCall);
    return own.startDetached();
}

void FakeXdgOpen::clear()
{
    QFile::remove(m_dir.filePath(explorerRecordName));
    setFailing(false);
}

void FakeXdgOpen::setFailing(bool failing)
{
    // Moving the program away leaves nothing to start at the known path. Repeating a state is
    // harmless, as the rename then finds no source. While failing, the fake's own call cannot
    // start either, so callsStartedSoFar gives its "no answer" line.
    QString const away = m_dir.filePath(explorerName + QStringLiteral(".off"));
    if (failing)
        QFile::rename(m_dir.filePath(explorerName), away);
    else
        QFile::rename(away, m_dir.filePath(explorerName));
}
#else
FakeXdgOpen::FakeXdgOpen()
    : m_previousPath(qgetenv("PATH"))
    , m_previousBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    if (!m_dir.isValid())
        return;
    // The script appends its argument before it looks for the fail mark, so failing calls are
    // recorded too. It looks anew on each call, so setFailing need not rewrite it.
    QByteArray const record = QFile::encodeName(m_dir.filePath(recordName));
    QByteArray const failMark = QFile::encodeName(m_dir.filePath(failMarkName));
    // One line per call; 3 is xdg-open's code for "no program to open it with".
    QByteArray const body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\nif [ -e '" + failMark
        + "' ]; then exit 3; fi\nexit 0\n";
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly) || script.write(body) != body.size())
        return;
    // Closing writes out the buffered text; the script must be complete and executable before PATH
    // leads to it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The fake's folder comes first so that it wins over an installed xdg-open; the rest of PATH
    // stays for other programs.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_previousPath);
    qputenv("DBUS_SESSION_BUS_ADDRESS",
        "unix:path=" + QFile::encodeName(m_dir.filePath(QStringLiteral("no-bus"))));
    m_ready = true;
}

FakeXdgOpen::~FakeXdgOpen()
{
    qputenv("PATH", m_previousPath);
    // A null value means the variable was not set, so it is removed again; one that was set but
    // empty is put back as empty.
    if (m_previousBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus);
}

QStringList FakeXdgOpen::openedPaths() const
{
    QFile file(m_dir.filePath(recordName));
    // No record file yet means no calls yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FakeXdgOpen::startOwnCall()
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), { ownCall });
}

void FakeXdgOpen::clear()
{
    QFile::remove(m_dir.filePath(recordName));
    setFailing(false);
}

void FakeXdgOpen::setFailing(bool failing)
{
    // Only the existence of the mark counts, so an empty file is enough.
    QFile mark(m_dir.filePath(failMarkName));
    if (failing)
        mark.open(QIODevice::WriteOnly);
    else
        mark.remove();
}
#endif

QStringList FakeXdgOpen::callsStartedSoFar()
{
    QStringList const noAnswer { QStringLiteral("(no answer from xdg-open)") };
    if (!startOwnCall())
        return noAnswer;
    if (!QTest::qWaitFor([this] { return openedPaths().contains(ownCall); }, 5000))
        return noAnswer;
    QStringList calls = openedPaths();
    // The fake's own calls stay in the record file, so they are taken out of the answer here.
    calls.removeAll(ownCall);
    return calls;
}
