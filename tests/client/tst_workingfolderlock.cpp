/*
 * Checks how a start of the client claims its working folder through the lock file
 * localData/Client.lock: when it takes the lock, when it refuses, when it asks and what it tells
 * the learner. Some tests call the locking functions or runClient() in this process after entering
 * a folder through CurrentFolder; others start the client or a probe as separate processes in such
 * a folder. The probe's standard output is the channel back: a "window" line means that the start
 * went through, and a "box" line opens the report of a message box. Each test gets a new temporary
 * root, and cleanup() ends the processes before that root is removed.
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
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds the string at compile
// time.
QString const clientProgram = QStringLiteral(KVK_CLIENT_PROGRAM);
// The texts compared are the Russian ones, whatever language the system running the tests speaks
// (Wine's Windows speaks English).
QLocale const russian(QLocale::Russian, QLocale::Russia);
QString const probeLanguageVariable = QStringLiteral("PRAXEL_PROBE_LANGUAGE");

QProcessEnvironment russianProbeEnvironment()
{
    // Starts from the system's environment, so the probe still finds what it needs to run, and
    // adds the language name "ru_RU". start() uses this environment unless a caller passes another
    // one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(probeLanguageVariable, russian.name());
    return environment;
}
QString const probeProgram = QStringLiteral(KVK_PROBE_PROGRAM);
QString const refusedTitle = QStringLiteral("Клиент уже запущен");
QString const refusedText
    = QStringLiteral("Клиент уже запущен в этой рабочей папке. Пожалуйста, продолжите работу в его окне.");
// The start of a sanitized build takes a while.
int const processTimeoutMs = 60000;

// Settings that start the client without a box of their own.
QByteArray const quietSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";

// Spells the path out instead of asking workingFolderLockPath(), which answers for the folder this
// process is in, while the started processes run in folders of their own.
QString lockIn(QString const& folder)
{
    return folder + QStringLiteral("/localData/Client.lock");
}

// What a probe printed after its start was refused: one box, its title, text, the buttons
// default as shown and whether Return and Enter left it open.
QStringList refusalReport()
{
    return { QStringLiteral("box"), refusedTitle, refusedText, QStringLiteral("0"), QStringLiteral("open") };
}

// A Windows program's standard output is in text mode, which ends each line with "\r\n".
QByteArray withUnixLineEnds(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n");
}

// What stands in the lock's way before the start. In the two RunningClient cases a QLockFile held
// by this test process plays the other client.
enum class Holder {
    Nobody,
    RunningClient,
    RunningClientHourOld,
    LocalDataIsAFile,
    // A lock file that no process holds, in the form QLockFile writes, naming another computer.
    LeftByAnotherComputer,
    // A lock file that no process holds and that holds nothing: a start cut short.
    EmptyLeftBehind,
};

// What QLockFile writes: the process id, the program, the host name, the machine id, the boot id.
QByteArray const anotherComputersLock
    = "4242\npraxel\nclassroom-07\n0123456789abcdef0123456789abcdef\nfedcba98-7654-3210-fedc-ba9876543210\n";

// Makes the file `path` look an hour older. A running client holds its lock file, and on
// Windows without letting anyone write to it: only its times are changed there.
bool makeHourOld(QString const& path)
{
    // An hour is far beyond the 30 seconds after which QLockFile by default takes a lock for
    // stale, so a start that went by age alone would take this one over.
    QDateTime const hourAgo = QDateTime::currentDateTime().addSecs(-3600);
#ifdef Q_OS_WIN
    // Asks for the right to write attributes only and shares every kind of access, so that the
    // open does not clash with the handle the lock's holder keeps.
    HANDLE const file
        = ::CreateFileW(reinterpret_cast<wchar_t const*>(QDir::toNativeSeparators(path).utf16()),
            FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Windows counts file times in 100 ns steps since 1601.
    qint64 const ticks = (hourAgo.toMSecsSinceEpoch() + Q_INT64_C(11644473600000)) * 10000;
    // FILETIME wants the 64-bit count in two halves. The Unix epoch itself, 0 ms, becomes
    // 116444736000000000 ticks, or 0x019DB1DED53E8000: the low half is 0xD53E8000 and the high
    // half 0x019DB1DE.
    FILETIME const time = { DWORD(ticks & 0xffffffff), DWORD(ticks >> 32) };
    // The null pointers leave the creation and access times as they are. The result is kept in a
    // variable so that the handle is closed after a failure too.
    bool const set = ::SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    ::CloseHandle(file);
    return set;
#else
    QFile file(path);
    // setFileTime() needs an open file, and Append opens it without truncating, so the process id
    // and the other lines of the lock stay in place.
    return file.open(QIODevice::Append) && file.setFileTime(hourAgo, QFileDevice::FileModificationTime);
#endif
}

// What a start can find in the lock file's place that names no live client.
enum class Leftover {
    EmptyFile,
    CutShort,
    Garbage,
    EmptyFolder,
    // Opening a pipe for reading blocks until someone opens it for writing, so a start that simply
    // read the lock file would hang here.
    Pipe,
    LinkToPipe,
    // Reading through this link never comes to an end, so a start that read the whole file would
    // never finish.
    LinkToZero,
    // The name is taken although QFileInfo::exists() follows the link and says that nothing is
    // there.
    LinkToNothing,
    // The process id alone would point to a live client; only the program's name tells that it is
    // something else.
    LiveProcessOfAnotherProgram,
    ProcessBeforeReboot,
};

QString const blockedTitle = QStringLiteral("Клиент не запущен");
// The %1 is filled with the lock's path in native separators, as the learner sees paths on that
// system.
QString const blockedText = QStringLiteral(
    "На месте файла блокировки «%1» лежит папка, которую клиент не удаляет: в ней есть файлы, или удалить её "
    "нельзя. Перенесите или удалите эту папку и запустите клиент снова.");

// Drops the folders, since the lock records the bare program name: "/usr/bin/sleep" becomes
// "sleep".
QString fileNameOf(QString const& program)
{
    return QFileInfo(program).fileName();
}

// A lock in the form QLockFile writes: the process id, the program, the host name and, since
// Qt 5.10, the machine id and the boot id.
QByteArray lockNaming(qint64 pid, QString const& program, QByteArray const& bootId = QByteArray())
{
    QByteArray lock = QByteArray::number(pid) + '\n' + fileNameOf(program).toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    // Tells a null array from an empty one. Without a boot id the lock ends after the host name,
    // so id 42 and "/opt/probe" on the host "pc" give "42\nprobe\npc\n"; with one, the machine id
    // and the boot id follow as lines four and five.
    if (!bootId.isNull())
        lock += QSysInfo::machineUniqueId() + '\n' + bootId + '\n';
    return lock;
}

// Lays out `leftover` at `lock`; `pipe` is where a pipe goes that a link leads to.
bool arrange(Leftover leftover, QString const& lock, QString const& pipe)
{
    // There is no default branch, so a compiler that checks switches can point out a new
    // enumerator that is not handled. The false after the switch then fails the test's QVERIFY.
    switch (leftover) {
    case Leftover::EmptyFile:
        return writeFile(lock, QByteArray());
    case Leftover::CutShort:
        // A single digit without its line end: neither the process id nor the lines after it are
        // complete.
        return writeFile(lock, "4");
    case Leftover::Garbage: {
        static char const garbage[] = "\x00\xff\xfe not a lock at all \x01\n\n\n";
        // The length is passed because the first byte is zero: without it QByteArray would stop
        // there and hold nothing. The 1 taken off is the terminating zero that the compiler adds.
        return writeFile(lock, QByteArray(garbage, int(sizeof garbage) - 1));
    }
    case Leftover::EmptyFolder:
        return QDir().mkpath(lock);
    case Leftover::Pipe:
        return makePipe(lock);
    case Leftover::LinkToPipe:
        // The pipe is made first, and QFile::link() takes the target before the name of the link.
        // The test later checks that the pipe has outlived the link.
        return makePipe(pipe) && QFile::link(pipe, lock);
    case Leftover::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), lock);
    case Leftover::LinkToNothing:
        // Nothing is made at `pipe` in this case, and that is what leaves the link without a
        // target.
        return QFile::link(pipe, lock);
    case Leftover::LiveProcessOfAnotherProgram:
        // This test runs, and it is not the program that the lock names.
        return writeFile(lock, lockNaming(QCoreApplication::applicationPid(), probeProgram));
    case Leftover::ProcessBeforeReboot:
        // The program that runs under the id is the one named, but the computer has restarted since.
        return writeFile(lock,
            lockNaming(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(),
                "00000000-0000-0000-0000-000000000000"));
    }
    return false;
}

} // namespace

// Test columns store their values in QVariant, which needs the type registered. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(Leftover)

class TestWorkingFolderLock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs the slots by name: the one ending in _data fills the table, then the other runs
    // once for each row, with init() and cleanup() around every run.
    void lockIsTakenUnlessARunningClientHoldsIt_data();
    void lockIsTakenUnlessARunningClientHoldsIt();
    void oneLockWhicheverFormNamesTheFolder_data();
    void oneLockWhicheverFormNamesTheFolder();
    void refusedStartShowsOneWarningAndBuildsNoWindow();
    void refusedStartSpeaksTheSystemLanguage_data();
    void refusedStartSpeaksTheSystemLanguage();

    void secondClientInTheSameFolderIsRefusedAndAnotherFolderIsNot();
    void lockOfAKilledClientIsTakenOver();
    void leftoverThatNamesNoLiveClientIsTakenOver_data();
    void leftoverThatNamesNoLiveClientIsTakenOver();
    void folderWithFilesInTheLockFilesPlaceIsKeptAndReported();
    void lockHeldElsewhereIsTakenOverOnlyAtYes_data();
    void lockHeldElsewhereIsTakenOverOnlyAtYes();

private:
    QString folder(QString const& name) const;
    // The pointer returned stays owned by m_processes, so a caller must not delete it. It is null
    // if the program did not start.
    QProcess* start(QString const& program, QString const& workingFolder,
        QProcessEnvironment const& environment = russianProbeEnvironment());
    bool waitForWindow(QProcess* process);

    std::unique_ptr<QTemporaryDir> m_root;
    // Holds each process by pointer, so the raw pointers given to the tests stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void TestWorkingFolderLock::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // A failure here keeps the test itself from running, so the tests can rely on having a root.
    QVERIFY(m_root->isValid());
}

void TestWorkingFolderLock::cleanup()
{
    // Runs after a failed test too, so a check that returns early leaves no client behind. Waiting
    // after the kill matters: the processes work inside the temporary root, and on Windows files
    // still open there could not be deleted.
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
    // An empty string tells the caller that the settings could not be written.
    return writeFile(path + QStringLiteral("/Settings.json"), quietSettings) ? path : QString();
}

QProcess* TestWorkingFolderLock::start(
    QString const& program, QString const& workingFolder, QProcessEnvironment const& environment)
{
    // Stored before it is started, so cleanup() looks after the process even if the start fails.
    QProcess* const process = m_processes.emplace_back(std::make_unique<QProcess>()).get();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingFolder);
    // Keeps error output apart, since the tests compare standard output line by line and show
    // standard error only to explain a failure.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, QStringList());
    return process->waitForStarted(processTimeoutMs) ? process : nullptr;
}

// Reads the output until the "window" line arrives. The timeout applies to each wait for more
// output and not to the whole, and a process that ends without that line gives false.
bool TestWorkingFolderLock::waitForWindow(QProcess* process)
{
    QByteArray output;
    // Converts all the output so far and not each piece, because "\r" may end one piece and "\n"
    // begin the next; converted apart, they would never join.
    while (!withUnixLineEnds(output).contains("window\n")) {
        if (process->state() != QProcess::Running || !process->waitForReadyRead(processTimeoutMs))
            return false;
        output += process->readAllStandardOutput();
    }
    return true;
}

void TestWorkingFolderLock::lockIsTakenUnlessARunningClientHoldsIt_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("taken");
    // Kept apart from `taken` because of one row: where localData is a file, the start may go on
    // although no lock file can be made.
    QTest::addColumn<bool>("lockFileAfterwards");
    QTest::newRow("a fresh working folder gets its local data folder and the lock")
        << Holder::Nobody << true << true;
    QTest::newRow("a folder a running client holds is refused") << Holder::RunningClient << false << true;
    QTest::newRow("a running client's lock of an hour ago is still refused")
        << Holder::RunningClientHourOld << false << true;
    QTest::newRow("a local data folder that is a file locks nothing and stops nothing")
        << Holder::LocalDataIsAFile << true << false;
    QTest::newRow("an empty lock file that nobody holds is taken over")
        << Holder::EmptyLeftBehind << true << true;
#ifdef Q_OS_WIN
    QTest::newRow("a lock another computer left and nobody holds is taken over")
        << Holder::LeftByAnotherComputer << true << true;
#else
    // Without Windows' hold on an open file, nothing tells whether the other computer's client
    // still runs.
    QTest::newRow("a lock another computer left is refused")
        << Holder::LeftByAnotherComputer << false << true;
#endif
}

void TestWorkingFolderLock::lockIsTakenUnlessARunningClientHoldsIt()
{
    QFETCH(Holder, holder);
    QFETCH(bool, taken);
    QFETCH(bool, lockFileAfterwards);
    CurrentFolder const entered(m_root->path());
    QVERIFY(entered.isEntered());
    // Has to be in place before the lock's path is asked for, or the name localData could already
    // belong to a folder.
    if (holder == Holder::LocalDataIsAFile)
        QVERIFY(writeFile(QStringLiteral("localData"), "not a folder"));
    // QLockFile creates no folders, and nothing else here makes localData before the locks below
    // are taken, so the test relies on this call for it.
    QString const path = workingFolderLockPath();
    // A lock file of this process stands for a running client.
    std::unique_ptr<QLockFile> running;
    if (holder == Holder::RunningClient || holder == Holder::RunningClientHourOld) {
        running = std::make_unique<QLockFile>(path);
        // A timeout of 0 makes one attempt without waiting.
        QVERIFY(running->tryLock(0));
    }
    if (holder == Holder::RunningClientHourOld)
        QVERIFY(makeHourOld(path));
    if (holder == Holder::LeftByAnotherComputer)
        QVERIFY(writeFile(path, anotherComputersLock));
    if (holder == Holder::EmptyLeftBehind)
        QVERIFY(writeFile(path, QByteArray()));

    // The lock lives in the file and not in the process, so this second object meets the lock held
    // by `running` just as another process would.
    QLockFile lock(path);
    // Only Taken counts as success; the rows do not tell the different kinds of refusal apart.
    QCOMPARE(lockWorkingFolder(lock, path) == FolderLock::Taken, taken);

    // Looks under the temporary root and not at `path`, so it also proves where the lock file was
    // put.
    QCOMPARE(
        QFileInfo(m_root->filePath(QStringLiteral("localData/Client.lock"))).isFile(), lockFileAfterwards);
    // With localData as a file, true && false expects no lock held; a fresh folder gives true &&
    // true, and a refusal false && true.
    QCOMPARE(lock.isLocked(), taken && lockFileAfterwards);
    if (running)
        QVERIFY(running->isLocked());
    // Holding the lock is not enough: what was left in the file must have given way to this
    // process's id, for example the 4242 of the other computer's lock.
    if (taken && lockFileAfterwards) {
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(lock.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
}

void TestWorkingFolderLock::oneLockWhicheverFormNamesTheFolder_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("nativeSeparators");
    QTest::newRow("a folder entered by its path in Qt's separators") << QStringLiteral("work") << false;
    // Only Windows has another native form, where "C:/t/work" becomes "C:\\t\\work". Elsewhere the
    // path stays the same and this row repeats the one above.
    QTest::newRow("a folder entered by its native path") << QStringLiteral("work") << true;
    QTest::newRow("a Cyrillic folder with spaces entered by its native path")
        << QStringLiteral("Рабочая папка 9 А") << true;
}

// The lock's path is built from the working folder as Qt gives it, however the folder was named
// (with backslashes on Windows, from --training or a shortcut), and is one file for both forms.
void TestWorkingFolderLock::oneLockWhicheverFormNamesTheFolder()
{
    QFETCH(QString, folderName);
    QFETCH(bool, nativeSeparators);
    QString const work = m_root->filePath(folderName);
    QVERIFY(QDir().mkpath(work));
    CurrentFolder const entered(nativeSeparators ? QDir::toNativeSeparators(work) : work);
    QVERIFY(entered.isEntered());

    QString const path = workingFolderLockPath();
    QLockFile lock(path);
    QCOMPARE(lockWorkingFolder(lock, path), FolderLock::Taken);

    QCOMPARE(path, work + QStringLiteral("/localData/Client.lock"));
    // A lock opened through the native spelling must run into the one already held. Two separate
    // files would let both be taken.
    QString const nativePath = QDir::toNativeSeparators(lockIn(work));
    QLockFile sameByNativePath(nativePath);
    QCOMPARE(lockWorkingFolder(sameByNativePath, nativePath), FolderLock::HeldByRunningClient);
    // This error means that somebody holds the lock. A path that could not be used would give a
    // different one and would prove nothing about the two forms.
    QCOMPARE(sameByNativePath.error(), QLockFile::LockFailedError);
    QVERIFY(lock.isLocked());
}

// Escape is a case of its own because it closes the box by key without choosing a button, yet must
// count as No.
enum class Reply { Yes, No, Escape };
enum class Elsewhere { AnotherComputer, AnotherAccount };
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Elsewhere)

void TestWorkingFolderLock::lockHeldElsewhereIsTakenOverOnlyAtYes_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("taken");
    QTest::newRow("another computer's lock stays at No") << Elsewhere::AnotherComputer << Reply::No << false;
    QTest::newRow("another computer's lock stays at Escape")
        << Elsewhere::AnotherComputer << Reply::Escape << false;
    QTest::newRow("another computer's lock is taken over at Yes")
        << Elsewhere::AnotherComputer << Reply::Yes << true;
    QTest::newRow("a live client of another account stays at No")
        << Elsewhere::AnotherAccount << Reply::No << false;
    QTest::newRow("a live client of another account is taken over at Yes")
        << Elsewhere::AnotherAccount << Reply::Yes << true;
}

// Nothing on this computer can tell whether such a client still runs: the learner decides, told
// whose the lock is and since when.
void TestWorkingFolderLock::lockHeldElsewhereIsTakenOverOnlyAtYes()
{
#ifdef Q_OS_WIN
    QSKIP("on Windows a live client's lock file cannot be removed and one that can is stale: no lock is "
          "held elsewhere there");
#else
    QFETCH(Elsewhere, elsewhere);
    QFETCH(Reply, reply);
    QFETCH(bool, taken);
    CurrentFolder const entered(folder(QStringLiteral("work")));
    QVERIFY(entered.isEntered());
    QString const path = workingFolderLockPath();
    // `recorded` is the lock's content and `whose` the words expected for it in the box. They must
    // change together, as they do for the other account.
    QByteArray recorded = anotherComputersLock;
    QString whose = QStringLiteral("на компьютере «classroom-07»");
    if (elsewhere == Elsewhere::AnotherAccount) {
        if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("a process of another account needs root and setpriv");
        QProcess* const other = m_processes.emplace_back(std::make_unique<QProcess>()).get();
        // The sleep of 600 seconds far outlasts the test, and cleanup() kills it. It only has to
        // be a live process that belongs to somebody else.
        other->start(QStringLiteral("setpriv"),
            { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                QStringLiteral("--clear-groups"), QStringLiteral("sleep"), QStringLiteral("600") });
        QVERIFY(other->waitForStarted(processTimeoutMs));
        // setpriv replaces itself with the program: the lock names the process as QLockFile would.
        QTRY_COMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(other->processId())).symLinkTarget(),
            QStandardPaths::findExecutable(QStringLiteral("sleep")));
        // Carries the real machine and boot ids, so the lock reads as one made on this computer
        // since its last start, with only the account differing.
        recorded = QByteArray::number(other->processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8()
            + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
        whose = QStringLiteral("на этом компьютере под учётной записью «nobody»");
    }
    QVERIFY(writeFile(path, recorded));
    // Taken before the claim, because a takeover writes the file anew and changes its time. The
    // box is expected to show this time to the minute.
    QString const since = QLocale(QLocale::Russian)
                              .toString(QFileInfo(path).lastModified(), QStringLiteral("d MMMM yyyy, HH:mm"));
    // The reply is set up in advance: the box is modal, so claimWorkingFolder() does not return
    // until it is answered.
    ModalAnswerer answerer;
    if (reply == Reply::Escape)
        answerer.answerWithEscape();
    else
        answerer.answer(reply == Reply::Yes ? QMessageBox::Yes : QMessageBox::No);

    QLockFile lock(path);
    QCOMPARE(claimWorkingFolder(lock, path), taken);

    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, QStringLiteral("Рабочая папка занята"));
    QCOMPARE(box.text,
        QStringLiteral("Рабочую папку занимает клиент, запущенный ") + whose + QStringLiteral(" (с ") + since
            + QStringLiteral(
                "). Если там клиент уже закрыт (или тот компьютер выключен), можно продолжить работу "
                "здесь. Если он там ещё открыт, ответы, введённые в двух окнах, могут потеряться.\n\n"
                "Продолжить работу на этом компьютере?"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    // No button is expected as the default, so the box suggests neither reply.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(lock.isLocked(), taken);
    if (taken) {
        qint64 pid = 0;
        QString host;
        QString application;
        QVERIFY(lock.getLockInfo(&pid, &host, &application));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    } else {
        // After No or Escape the file must be the same byte for byte, as the client that wrote it
        // may still be running.
        QCOMPARE(fileBytes(path), recorded);
    }
#endif
}

void TestWorkingFolderLock::refusedStartShowsOneWarningAndBuildsNoWindow()
{
    CurrentFolder const entered(folder(QStringLiteral("work")));
    QVERIFY(entered.isEntered());
    // Held for the whole test, so that runClient() meets a live holder from this same process.
    QLockFile running(workingFolderLockPath());
    QVERIFY(running.tryLock(0));
    ModalAnswerer answerer;
    answerer.answerAfterReturn(QMessageBox::Ok);
    // Should the start go on, its window is closed so that the event loop ends and the test fails.
    QTimer windowCloser;
    connect(&windowCloser, &QTimer::timeout, [] {
        // Picks out visible main windows only, so the warning box is left to the answerer.
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow*>(widget) != nullptr && widget->isVisible())
                widget->close();
    });
    windowCloser.start(100);

    // Blocks until the start has given up; 1 is the exit code of a refused start, which the probe
    // tests expect as well.
    QCOMPARE(runClient(*qApp, russian), 1);

    QCOMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, refusedTitle);
    QCOMPARE(box.text, refusedText);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QVERIFY(box.openAfterKeys);
    // Unlike the timer above, this also counts hidden windows: a refused start must not even
    // create one.
    for (QWidget* const widget : QApplication::topLevelWidgets())
        QVERIFY(qobject_cast<MainWindow*>(widget) == nullptr);
    QVERIFY(running.isLocked());
    QVERIFY(QFileInfo::exists(workingFolderLockPath()));
}

void TestWorkingFolderLock::refusedStartSpeaksTheSystemLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("an English system shows the English warning")
        << QStringLiteral("en_US.UTF-8") << QStringLiteral("The client is already running")
        << QStringLiteral(
               "The client is already running in this working folder. Please go on working in its window.");
    QTest::newRow("a Russian system shows the Russian source texts")
        << QStringLiteral("ru_RU.UTF-8") << refusedTitle << refusedText;
    // The texts in the source are Russian, so a language without a translation falls back to them
    // and not to English.
    QTest::newRow("a language without a translation stays Russian")
        << QStringLiteral("de_DE.UTF-8") << refusedTitle << refusedText;
}

void TestWorkingFolderLock::refusedStartSpeaksTheSystemLanguage()
{
#ifdef Q_OS_WIN
    QSKIP("Windows takes the system language from its own settings, not from LC_ALL and LANG");
#endif
    QFETCH(QString, locale);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QString const work = folder(QStringLiteral("work"));
    // Made by hand, as QLockFile creates no folders and no client has run here yet.
    QVERIFY(QDir(work).mkpath(QStringLiteral("localData")));
    QLockFile running(lockIn(work));
    QVERIFY(running.tryLock(0));
    // Not russianProbeEnvironment(), which would add a language for the probe: here the system's
    // locale has to decide.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE would come before LC_ALL in the list of languages the system prefers.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);

    QProcess* const probe = start(probeProgram, work, environment);
    QVERIFY(probe != nullptr);
    QVERIFY(probe->waitForFinished(processTimeoutMs));
    QCOMPARE(probe->exitCode(), 1);
    // The output ends with a line end, which would add an empty last piece to the split; skipping
    // empty parts leaves the five lines of the report.
    QStringList const report = QString::fromUtf8(withUnixLineEnds(probe->readAllStandardOutput()))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(report,
        QStringList({ QStringLiteral("box"), title, text, QStringLiteral("0"), QStringLiteral("open") }));
}

void TestWorkingFolderLock::secondClientInTheSameFolderIsRefusedAndAnotherFolderIsNot()
{
    QString const first = folder(QStringLiteral("первая"));
    QString const other = folder(QStringLiteral("вторая"));
    QProcess* const client = start(clientProgram, first);
    QVERIFY(client != nullptr);
    // Waits until the client has its lock. If the probe started sooner, it could win the folder
    // itself and the roles would be swapped.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockIn(first)), processTimeoutMs);

    QProcess* const second = start(probeProgram, first);
    QVERIFY(second != nullptr);
    QVERIFY(second->waitForFinished(processTimeoutMs));

    QByteArray const errors = second->readAllStandardError();
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // The process's error output becomes the failure message, as the exit code alone would not say
    // what went wrong.
    QVERIFY2(second->exitCode() == 1, errors.constData());
    QStringList const report = QString::fromUtf8(withUnixLineEnds(second->readAllStandardOutput()))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(report, refusalReport());
    // The refusal must leave the first client alone: still running, with its lock file in place.
    QCOMPARE(client->state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(lockIn(first)));

    // Started while the first client still runs, which shows that the lock covers one folder and
    // not the whole computer.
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
    // A killed process cannot clean up, so its lock file stays behind. The check of the file below
    // makes sure that there is something to take over.
    killed->kill();
    QVERIFY(killed->waitForFinished(processTimeoutMs));
    QVERIFY(QFileInfo::exists(lockIn(work)));

    QProcess* const next = start(probeProgram, work);
    QVERIFY(next != nullptr);
    QVERIFY(waitForWindow(next));

    qint64 holder = 0;
    QString host;
    QString application;
    // The temporary object only reads the file; as it never takes the lock, its end removes
    // nothing.
    QVERIFY(QLockFile(lockIn(work)).getLockInfo(&holder, &host, &application));
    QCOMPARE(holder, next->processId());
}

void TestWorkingFolderLock::leftoverThatNamesNoLiveClientIsTakenOver_data()
{
    QTest::addColumn<Leftover>("leftover");
    // Marks the rows that need named pipes or symbolic links; they are skipped where those cannot
    // be made.
    QTest::addColumn<bool>("unixFiles");
    QTest::newRow("an empty lock file that a power cut left") << Leftover::EmptyFile << false;
    QTest::newRow("a lock file cut short after its first digit") << Leftover::CutShort << false;
    QTest::newRow("a lock file of garbage") << Leftover::Garbage << false;
    QTest::newRow("an empty folder in the lock file's place") << Leftover::EmptyFolder << false;
    QTest::newRow("a named pipe in the lock file's place") << Leftover::Pipe << true;
    QTest::newRow("a link to a named pipe") << Leftover::LinkToPipe << true;
    QTest::newRow("a link to the endless /dev/zero") << Leftover::LinkToZero << true;
    QTest::newRow("a link that leads nowhere") << Leftover::LinkToNothing << true;
    // QLockFile itself takes these two over on Linux (it compares the program and the boot id);
    // the rows keep it so.
    QTest::newRow("a lock naming a live process of another program")
        << Leftover::LiveProcessOfAnotherProgram << false;
    QTest::newRow("a lock naming a process id from before the computer restarted")
        << Leftover::ProcessBeforeReboot << false;
}

// The start goes on to its window, within the process timeout however the leftover would block a
// reader, and holds the lock then, a regular file in place of the leftover.
void TestWorkingFolderLock::leftoverThatNamesNoLiveClientIsTakenOver()
{
    QFETCH(Leftover, leftover);
    QFETCH(bool, unixFiles);
    if (unixFiles)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QString const work = folder(QStringLiteral("work"));
    QVERIFY(!work.isEmpty());
    QString const lock = lockIn(work);
    QString const pipe = m_root->filePath(QStringLiteral("pipe"));
    // No client has run in this folder, so localData has to be made before anything can be laid
    // out in it.
    QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
    QVERIFY(arrange(leftover, lock, pipe));

    QProcess* const probe = start(probeProgram, work);
    QVERIFY(probe != nullptr);
    QVERIFY2(waitForWindow(probe), probe->readAllStandardError().constData());

    QFileInfo const taken(lock);
    // isFile() follows links and would accept one that leads to a regular file, so links are ruled
    // out separately.
    QVERIFY(taken.isFile() && !taken.isSymLink());
    qint64 holder = 0;
    QString host;
    QString application;
    QVERIFY(QLockFile(lock).getLockInfo(&holder, &host, &application));
    QCOMPARE(holder, probe->processId());
    // Only the link went, never what it led to.
    if (leftover == Leftover::LinkToPipe)
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// Removing the folder would lose what is in it; the start stops and says what stands in the way.
void TestWorkingFolderLock::folderWithFilesInTheLockFilesPlaceIsKeptAndReported()
{
    QString const work = folder(QStringLiteral("work"));
    QVERIFY(!work.isEmpty());
    // The lock's own path serves as the folder here, and the note inside it makes the difference
    // from the empty folder that is taken over.
    QString const inside = lockIn(work) + QStringLiteral("/note.txt");
    QVERIFY(writeFile(inside, "kept"));

    QProcess* const probe = start(probeProgram, work);
    QVERIFY(probe != nullptr);
    QVERIFY(probe->waitForFinished(processTimeoutMs));

    QByteArray const errors = probe->readAllStandardError();
    QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe->exitCode() == 1, errors.constData());
    QStringList const report = QString::fromUtf8(withUnixLineEnds(probe->readAllStandardOutput()))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same five lines as in a refusal, but with the texts for a blocked place, which name the
    // folder in the way.
    QStringList const expected
        = { QStringLiteral("box"), blockedTitle, blockedText.arg(QDir::toNativeSeparators(lockIn(work))),
              QStringLiteral("0"), QStringLiteral("open") };
    QCOMPARE(report, expected);
    QCOMPARE(fileBytes(inside), QByteArray("kept"));
}

// The application object made here is the qApp that runClient() is given. The moc file is included
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestWorkingFolderLock)
#include "tst_workingfolderlock.moc"
