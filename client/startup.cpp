#include "startup.h"

#include "commandline.h"
#include "desktopfonts.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "settings.h"
#include "sharequeue.h"
#include "trainingfolder.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QTranslator>

namespace {
QString const lockFileName = QStringLiteral("Client.lock");
QString const alreadyRunningTitle = QStringLiteral("Клиент уже запущен");
QString const alreadyRunningText
    = QStringLiteral("Клиент уже запущен в этой рабочей папке. Пожалуйста, продолжите работу в его окне.");
int const alreadyRunningExitCode = 1;
} // namespace

QString workingFolderLockPath()
{
    QString const dataPath = settings().localDataPath();
    if (dataPath.isEmpty())
        return QString();
    return QDir(dataPath).absoluteFilePath(lockFileName);
}

bool lockWorkingFolder(QLockFile& lock)
{
    // Stale only when its process is gone, never by age: where the file system keeps no native
    // lock, a client running for longer than the default half minute would lose it to the next.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
        return true;
#ifdef Q_OS_WIN
    // A live client holds its lock file open without letting it be deleted, on a network share
    // too: a lock file that can be removed is stale, whichever computer left it.
    if (lock.removeStaleLockFile())
        return lock.tryLock(0) || lock.error() != QLockFile::LockFailedError;
#endif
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

int runClient(QApplication& application)
{
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);

    QLockFile lock(workingFolderLockPath());
    if (!lockWorkingFolder(lock)) {
        showWarning(nullptr, alreadyRunningTitle, alreadyRunningText);
        return alreadyRunningExitCode;
    }

    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        exitCode = application.exec();
    }
    lock.unlock();
    // A store in a shared folder that hangs in the system must not see the program torn down.
    ShareQueue::exitNowIfBusy(exitCode);
    return exitCode;
}
