#include "startup.h"

#include "commandline.h"
#include "desktopfonts.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "settings.h"
#include "sharedqueue.h"
#include "trainingfolder.h"

#include "boundedfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSysInfo>
#include <QTranslator>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString const lockFileName = QStringLiteral("Client.lock");
QString alreadyRunningTitle()
{
    return QCoreApplication::translate("Startup", "Клиент уже запущен");
}
QString alreadyRunningText()
{
    return QCoreApplication::translate(
        "Startup", "Клиент уже запущен в этой рабочей папке. Пожалуйста, продолжите работу в его окне.");
}
QString blockedTitle()
{
    return QCoreApplication::translate("Startup", "Клиент не запущен");
}
QString blockedText()
{
    return QCoreApplication::translate("Startup",
        "На месте файла блокировки «%1» лежит папка, которую клиент не удаляет: в ней есть файлы, или "
        "удалить её "
        "нельзя. Перенесите или удалите эту папку и запустите клиент снова.");
}
QString heldElsewhereTitle()
{
    return QCoreApplication::translate("Startup", "Рабочая папка занята");
}
QString heldOnComputerText()
{
    return QCoreApplication::translate(
        "Startup", "Рабочую папку занимает клиент, запущенный на компьютере «%1»%2.");
}
QString heldByAccountText()
{
    return QCoreApplication::translate("Startup",
        "Рабочую папку занимает клиент, запущенный на этом компьютере под учётной записью «%1»%2.");
}
QString heldElsewhereQuestion()
{
    return QCoreApplication::translate("Startup",
        " Если там клиент уже закрыт (или тот компьютер выключен), можно продолжить работу здесь. Если он "
        "там "
        "ещё открыт, ответы, введённые в двух окнах, могут потеряться.\n\nПродолжить работу на этом "
        "компьютере?");
}
int const alreadyRunningExitCode = 1;

// Clears what stands where the lock file goes unless it is a regular file: a link (only the link
// itself goes), a pipe or a device would hang QLockFile's reading of it, and an empty folder
// would keep the lock from being made for ever. False when a folder with contents stays.
bool clearWhatIsNoLockFile(QString const& path)
{
    // Judged without following a link: a link goes itself, whatever it leads to.
    QFileInfo const entry(path);
    if (entry.isDir() && !entry.isSymLink())
        return QDir().rmdir(path);
    if (entry.isSymLink() || (entry.exists() && !entry.isFile()))
        (void)QFile::remove(path);
    return true;
}

#ifndef Q_OS_WIN
// The computer named by a lock file that names none (read only where the lock file is read).
QString anotherComputer()
{
    return QCoreApplication::translate("Startup", "без имени");
}

// What QLockFile writes is five short lines; a file larger than this is none of its.
qint64 const maxLockFileSize = 4096;

// What a lock file written by QLockFile records, one line each.
struct RecordedLock {
    qint64 pid = 0;
    QByteArray application;
    QByteArray host;
    QByteArray machineId;
    QByteArray bootId;
};

// False for what QLockFile cannot have written whole: empty, cut short, garbage.
bool parseLock(QByteArray const& bytes, RecordedLock& lock)
{
    if (!bytes.endsWith('\n'))
        return false;
    QList<QByteArray> const lines = bytes.left(bytes.size() - 1).split('\n');
    if (lines.size() < 3)
        return false;
    bool isNumber = false;
    lock.pid = lines.at(0).toLongLong(&isNumber);
    lock.application = lines.at(1);
    lock.host = lines.at(2);
    lock.machineId = lines.value(3);
    lock.bootId = lines.value(4);
    return isNumber && lock.pid > 0 && !lock.application.isEmpty();
}

bool isThisComputer(RecordedLock const& lock)
{
    if (!lock.machineId.isEmpty())
        return lock.machineId == QSysInfo::machineUniqueId();
    return lock.host.isEmpty() || QString::fromUtf8(lock.host) == QSysInfo::machineHostName();
}

// Whether the program running as `pid` may be the one that wrote the lock. After a reboot the
// pid can belong to any other program; a process whose program cannot be read is given the doubt.
bool isRecordedProgram(qint64 pid, QByteArray const& application)
{
#ifdef Q_OS_LINUX
    QByteArray const exeLink = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    ssize_t const length = ::readlink(exeLink.constData(), target, sizeof target);
    if (length < 0)
        return errno == EACCES || errno == EPERM;
    QByteArray program(target, int(length));
    // A client whose program file was replaced while it runs is still that client.
    QByteArray const deleted = " (deleted)";
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    return program.mid(program.lastIndexOf('/') + 1) == application;
#else
    Q_UNUSED(pid)
    Q_UNUSED(application)
    return true;
#endif
}

// Whether the lock may be a live client's: one of another computer cannot be judged from here.
bool mayNameLiveClient(RecordedLock const& lock)
{
    if (!isThisComputer(lock))
        return true;
    if (!lock.bootId.isEmpty() && lock.bootId != QSysInfo::bootUniqueId())
        return false;
    bool const running = ::kill(pid_t(lock.pid), 0) == 0 || errno == EPERM;
    return running && isRecordedProgram(lock.pid, lock.application);
}

// Removes the lock file unless a process holds it as QLockFile does, with flock: a client that
// has just made its file and not yet written into it holds it already.
void removeUnheldLockFile(QString const& path)
{
    QByteArray const name = QFile::encodeName(path);
    int const fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status = {};
    bool const regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    bool const held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (regular && !held)
        (void)::unlink(name.constData());
    ::close(fd);
}

QDateTime lockFileTime(QString const& path)
{
    return QFileInfo(path).lastModified();
}

// The account of the live process `pid` of this computer when it is not this user's; empty
// otherwise, and where the system does not tell.
QString otherAccountOf(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFileInfo const process(QStringLiteral("/proc/") + QString::number(pid));
    if (!process.exists() || process.ownerId() == uint(::getuid()))
        return QString();
    QString const name = process.owner();
    return name.isEmpty() ? QString::number(process.ownerId()) : name;
#else
    Q_UNUSED(pid)
    return QString();
#endif
}

// Whose the held lock at `path` is, when this computer cannot see it end.
bool describeHolderElsewhere(QString const& path, LockHolder& holder)
{
    RecordedLock recorded;
    if (!parseLock(readBoundedFile(path, maxLockFileSize), recorded))
        return false;
    holder.since = lockFileTime(path);
    if (!isThisComputer(recorded)) {
        holder.computer = recorded.host.isEmpty() ? anotherComputer() : QString::fromUtf8(recorded.host);
        return true;
    }
    holder.account = otherAccountOf(recorded.pid);
    return !holder.account.isEmpty();
}

// Removes a regular lock file that names no live client. QLockFile alone would keep one it
// cannot read whole, or whose process id a reboot gave to a process it cannot tell apart.
void clearAbandonedLockFile(QString const& path)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        return;
    RecordedLock recorded;
    QByteArray const bytes = readBoundedFile(path, maxLockFileSize);
    if (parseLock(bytes, recorded) && mayNameLiveClient(recorded))
        return;
    removeUnheldLockFile(path);
}
#endif
} // namespace

QString workingFolderLockPath()
{
    QString const dataPath = settings().localDataPath();
    if (dataPath.isEmpty())
        return QString();
    return QDir(dataPath).absoluteFilePath(lockFileName);
}

FolderLock lockWorkingFolder(QLockFile& lock, QString const& path, LockHolder* elsewhere)
{
    if (!path.isEmpty()) {
        if (!clearWhatIsNoLockFile(path))
            return FolderLock::BlockedByFolder;
#ifndef Q_OS_WIN
        clearAbandonedLockFile(path);
#endif
    }
    // Stale only when its process is gone, never by age: where the file system keeps no native
    // lock, a client running for longer than the default half minute would lose it to the next.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
        return FolderLock::Taken;
#ifdef Q_OS_WIN
    // A live client holds its lock file open without letting it be deleted, on a network share
    // too: a lock file that can be removed is stale, whichever computer left it.
    if (lock.removeStaleLockFile() && (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError))
        return FolderLock::Taken;
#else
    LockHolder holder;
    if (describeHolderElsewhere(path, holder)) {
        if (elsewhere != nullptr)
            *elsewhere = holder;
        return FolderLock::HeldElsewhere;
    }
#endif
    Q_UNUSED(elsewhere)
    return FolderLock::HeldByRunningClient;
}

bool takeOverWorkingFolder(QLockFile& lock, QString const& path)
{
    // The other client, should it still run, keeps its hold on a file that is no longer there.
    return clearWhatIsNoLockFile(path) && (!QFileInfo::exists(path) || QFile::remove(path))
        && lock.tryLock(0);
}

namespace {

bool learnerTakesOver(LockHolder const& holder)
{
    QString const since = holder.since.isValid() ? QCoreApplication::translate("Startup", " (с ")
            + QLocale(QLocale::Russian).toString(holder.since, QStringLiteral("d MMMM yyyy, HH:mm"))
            + QLatin1Char(')')
                                                 : QString();
    QString const whose = holder.computer.isEmpty() ? heldByAccountText().arg(holder.account, since)
                                                    : heldOnComputerText().arg(holder.computer, since);
    return askYesNo(nullptr, heldElsewhereTitle(), whose + heldElsewhereQuestion());
}

} // namespace

bool claimWorkingFolder(QLockFile& lock, QString const& path)
{
    LockHolder holder;
    switch (lockWorkingFolder(lock, path, &holder)) {
    case FolderLock::Taken:
        return true;
    case FolderLock::HeldElsewhere:
        if (!learnerTakesOver(holder))
            return false;
        if (takeOverWorkingFolder(lock, path))
            return true;
        showWarning(nullptr, alreadyRunningTitle(), alreadyRunningText());
        return false;
    case FolderLock::HeldByRunningClient:
        showWarning(nullptr, alreadyRunningTitle(), alreadyRunningText());
        return false;
    case FolderLock::BlockedByFolder:
        showWarning(nullptr, blockedTitle(), blockedText().arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return false;
}

void enterWorkingFolder(CommandLine const& line, TrainingSources const& sources)
{
    if (!line.trainingFolder.isEmpty()) {
        QDir::setCurrent(line.trainingFolder);
        return;
    }
    if (!line.fromMenu)
        return;
    QString const folder = userTrainingFolder();
    // A folder that is missing still becomes the working folder: the settings warning says the rest.
    layOutUserTraining(folder, sources);
    QDir::setCurrent(folder);
}

bool loadClientTranslation(QTranslator& translator, QLocale const& locale)
{
    return translator.load(
        locale, QStringLiteral("praxel"), QStringLiteral("_"), QStringLiteral(":/translations"));
}

int runClient(QApplication& application, QLocale const& language)
{
    substituteDesktopFonts();
    QTranslator translator;
    // Qt's own Russian texts only where the client speaks Russian: an English client with Russian
    // standard buttons would mix the two.
    if (!loadClientTranslation(translator, language))
        (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);

    QString const lockPath = workingFolderLockPath();
    QLockFile lock(lockPath);
    if (!claimWorkingFolder(lock, lockPath))
        return alreadyRunningExitCode;

    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        exitCode = application.exec();
    }
    lock.unlock();
    // A store in a shared folder that hangs in the system must not see the program torn down.
    SharedQueue::exitNowIfBusy(exitCode);
    return exitCode;
}
