/*
 * Checks that a working folder serves one client at a time. The lock is tested first by calling
 * lockWorkingFolder() in this process, then through a whole runClient() that must be refused, and
 * last with separate processes of the client and of a probe that prints what it shows. Tests
 * within the process enter the temporary folder themselves, while started processes get theirs as
 * working directory. Every test has a fresh root folder, and cleanup() ends the processes before
 * that folder goes.
 */
#include "mainwindow.h"
#include "settings.h"
#include "startup.h"

#include "modalanswerer.h"
#include "testfiles.h"

#include "workingfolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

// Both macros must be string literals supplied by the build, or QStringLiteral doesn't compile.
QString const clientProgram = QStringLiteral(KVK_CLIENT_PROGRAM);
QString const probeProgram = QStringLiteral(KVK_PROBE_PROGRAM);
QString const refusedTitle = QStringLiteral("Клиент уже запущен");
// Must stay on one line: the probe's output is split at line breaks and compared with
// refusalReport() entry by entry.
QString const refusedText
    = QStringLiteral("Клиент уже запущен в этой рабочей папке. Пожалуйста, продолжите работу в его окне.");
// The start of a sanitized build takes a while.
int const processTimeoutMs = 60000;

// Settings that start the client without a box of their own.
QByteArray const quietSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";

// Built from the folder's full path, as this process doesn't enter the folders of the processes it
// starts.
QString lockIn(QString const& folder)
{
    return folder + QStringLiteral("/localData/Client.lock");
}

// What a probe printed after its start was refused: one box, its title, text, the buttons
// default as shown and whether Return and Enter left it open.
QStringList refusalReport()
{
    // "0" means that no button was the default one, which goes with "open": Return and Enter had
    // nothing to press.
    return { QStringLiteral("box"), refusedTitle, refusedText, QStringLiteral("0"), QStringLiteral("open") };
}

// What is in the way when the lock is asked for.
enum class Holder { Nobody, RunningClient, RunningClientHourOld, LocalDataIsAFile };

} // namespace

// Lets the enum be a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Holder)

class TestWorkingFolderLock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockIsTakenUnlessARunningClientHoldsIt_data();
    void lockIsTakenUnlessARunningClientHoldsIt();
    void refusedStartShowsOneWarningAndBuildsNoWindow();

    void secondClientInTheSameFolderIsRefusedAndAnotherFolderIsNot();
    void lockOfAKilledClientIsTakenOver();

private:
    QString folder(QString const& name) const;
    QProcess* start(QString const& program, QString const& workingFolder);
    bool waitForWindow(QProcess* process);

    std::unique_ptr<QTemporaryDir> m_root;
    // Owns the processes. Pointers returned by start() stay valid while the vector grows, since
    // only the unique_ptrs move, but not beyond cleanup().
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void TestWorkingFolderLock::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestWorkingFolderLock::cleanup()
{
    // Runs after failed tests too, so a process may still be alive. It has to be gone before its
    // folder is removed, as it may hold files there.
    for (std::unique_ptr<QProcess> const& process : m_processes) {
        process->kill();
        process->waitForFinished(processTimeoutMs);
    }
    m_processes.clear();
    m_root.reset();
}

// A working folder with its settings file.
QString TestWorkingFolderLock::folder(QString const& name) const
{
    QString const path = m_root->filePath(name);
    // An empty result means that the settings could not be written.
    return writeFile(path + QStringLiteral("/Settings.json"), quietSettings) ? path : QString();
}

QProcess* TestWorkingFolderLock::start(QString const& program, QString const& workingFolder)
{
    // Stored before it is started, so cleanup() also covers a process that failed to start and for
    // which the caller gets nullptr.
    QProcess* const process = m_processes.emplace_back(std::make_unique<QProcess>()).get();
    process->setWorkingDirectory(workingFolder);
    // Keeps error output out of the report read from standard output.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, QStringList());
    return process->waitForStarted(processTimeoutMs) ? process : nullptr;
}

bool TestWorkingFolderLock::waitForWindow(QProcess* process)
{
    QByteArray output;
    // The line may arrive in pieces, so the output is collected and searched as a whole. The
    // timeout applies to each wait, not to their sum, and what was read is gone for the caller.
    while (!output.contains("window\n")) {
        if (process->state() != QProcess::Running || !process->waitForReadyRead(processTimeoutMs))
            return false;
        output += process->readAllStandardOutput();
    }
    return true;
}

void TestWorkingFolderLock::lockIsTakenUnlessARunningClientHoldsIt_data()
{
    QTest::addColumn<Holder>("holder");
    // `taken` is what lockWorkingFolder() returns, which is not the same as holding the lock: the
    // last row expects true with no lock file at all.
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("lockFileAfterwards");
    QTest::newRow("a fresh working folder gets its local data folder and the lock")
        << Holder::Nobody << true << true;
    QTest::newRow("a folder a running client holds is refused") << Holder::RunningClient << false << true;
    QTest::newRow("a running client's lock of an hour ago is still refused")
        << Holder::RunningClientHourOld << false << true;
    QTest::newRow("a local data folder that is a file locks nothing and stops nothing")
        << Holder::LocalDataIsAFile << true << false;
}

void TestWorkingFolderLock::lockIsTakenUnlessARunningClientHoldsIt()
{
    QFETCH(Holder, holder);
    QFETCH(bool, taken);
    QFETCH(bool, lockFileAfterwards);
    // Entered before the lock path is asked for; the check on the file further down uses the full
    // path instead.
    CurrentFolder const entered(m_root->path());
    QVERIFY(entered.isEntered());
    if (holder == Holder::LocalDataIsAFile)
        QVERIFY(writeFile(QStringLiteral("localData"), "not a folder"));
    QString const path = workingFolderLockPath();
    // A lock file of this process stands for a running client.
    std::unique_ptr<QLockFile> running;
    if (holder == Holder::RunningClient || holder == Holder::RunningClientHourOld) {
        running = std::make_unique<QLockFile>(path);
        // Zero means one try without waiting. QLockFile refuses a second object on the same path
        // even within one process.
        QVERIFY(running->tryLock(0));
    }
    // An hour is far beyond the 30 seconds after which QLockFile by default takes a lock for
    // stale, so the age alone must not free it.
    if (holder == Holder::RunningClientHourOld) {
        QFile file(path);
        // Setting the time needs an open file, and Append leaves the holder's details in it
        // untouched.
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    QLockFile lock(path);
    QCOMPARE(lockWorkingFolder(lock), taken);

    QCOMPARE(
        QFileInfo(m_root->filePath(QStringLiteral("localData/Client.lock"))).isFile(), lockFileAfterwards);
    // With a file in place of the folder this is true && false: the start may go on, yet nothing
    // is locked.
    QCOMPARE(lock.isLocked(), taken && lockFileAfterwards);
    // The attempt must not have cost the first holder its lock.
    if (running)
        QVERIFY(running->isLocked());
}

void TestWorkingFolderLock::refusedStartShowsOneWarningAndBuildsNoWindow()
{
    // The folder comes with quiet settings, so the refusal is the only box to expect.
    CurrentFolder const entered(folder(QStringLiteral("work")));
    QVERIFY(entered.isEntered());
    QLockFile running(workingFolderLockPath());
    QVERIFY(running.tryLock(0));
    ModalAnswerer answerer;
    answerer.answerAfterReturn(QMessageBox::Ok);
    // Should the start go on, its window is closed so that the event loop ends and the test fails.
    QTimer windowCloser;
    connect(&windowCloser, &QTimer::timeout, [] {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow*>(widget) != nullptr && widget->isVisible())
                widget->close();
    });
    windowCloser.start(100);

    // 1 is the exit code of a refused start, checked again on a real process below.
    QCOMPARE(runClient(*qApp), 1);

    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, refusedTitle);
    QCOMPARE(box.text, refusedText);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // No default button, which is why the keys pressed first leave the box open.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QVERIFY(box.openAfterKeys);
    // Looks for any main window, hidden ones included, so one that was built but not shown fails
    // too.
    for (QWidget* const widget : QApplication::topLevelWidgets())
        QVERIFY(qobject_cast<MainWindow*>(widget) == nullptr);
    QVERIFY(running.isLocked());
    QVERIFY(QFileInfo::exists(workingFolderLockPath()));
}

void TestWorkingFolderLock::secondClientInTheSameFolderIsRefusedAndAnotherFolderIsNot()
{
    QString const first = folder(QStringLiteral("первая"));
    QString const other = folder(QStringLiteral("вторая"));
    QProcess* const client = start(clientProgram, first);
    QVERIFY(client != nullptr);
    // The client doesn't announce its window as the probe does, so the lock file is the sign that
    // it holds the folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockIn(first)), processTimeoutMs);

    // The probe takes the second place because it answers the box itself and reports it.
    QProcess* const second = start(probeProgram, first);
    QVERIFY(second != nullptr);
    QVERIFY(second->waitForFinished(processTimeoutMs));

    QByteArray const errors = second->readAllStandardError();
    // The exit code means something only after a normal exit.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QVERIFY2(second->exitCode() == 1, errors.constData());
    QStringList const report
        = QString::fromUtf8(second->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The whole output is compared, so a "window" line from a main window that came up would fail
    // here as well.
    QCOMPARE(report, refusalReport());
    QCOMPARE(client->state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(lockIn(first)));

    QProcess* const elsewhere = start(probeProgram, other);
    QVERIFY(elsewhere != nullptr);
    QVERIFY(waitForWindow(elsewhere));
    QVERIFY(QFileInfo::exists(lockIn(other)));
    QCOMPARE(client->state(), QProcess::Running);
}

void TestWorkingFolderLock::lockOfAKilledClientIsTakenOver()
{
    QString const work = folder(QStringLiteral("work"));
    QProcess* const killed = start(probeProgram, work);
    QVERIFY(killed != nullptr);
    QVERIFY(waitForWindow(killed));
    // A killed process runs no destructors, so its lock file stays behind.
    killed->kill();
    QVERIFY(killed->waitForFinished(processTimeoutMs));
    // Without the leftover file the second start would only show that a free folder can be locked.
    QVERIFY(QFileInfo::exists(lockIn(work)));

    QProcess* const next = start(probeProgram, work);
    QVERIFY(next != nullptr);
    QVERIFY(waitForWindow(next));

    qint64 holder = 0;
    QString host;
    QString application;
    // The file existed before the second start, so only the process id in it proves the new
    // holder. The temporary QLockFile never locks and so doesn't remove the file when it goes.
    QVERIFY(QLockFile(lockIn(work)).getLockInfo(&holder, &host, &application));
    QCOMPARE(holder, next->processId());
}

QTEST_MAIN(TestWorkingFolderLock)
#include "tst_workingfolderlock.moc"
