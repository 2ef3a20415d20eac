/*
 * Handles the command line in two passes. answeredWithoutDisplay gets the raw arguments first and
 * may end the process before a QApplication exists; otherwise the line is read again, and either
 * finishes the program or enters the working folder for runClient.
 */
#include "commandline.h"
#include "startup.h"
#include "trainingfolder.h"

#include <QApplication>

namespace {
QString const desktopFileName = QStringLiteral(KVK_APP_ID);

ProgramLine readLine(QStringList const& arguments)
{
    return readCommandLine(arguments);
}
} // namespace

int main(int argc, char* argv[])
{
    // Read when the window system is set up, so before any application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QStringLiteral("praxel"));
    if (int exitCode = 0; answeredWithoutDisplay(argc, argv, readLine, exitCode))
        return exitCode;
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(desktopFileName);
    // QApplication removes its own options from the arguments, so this reading sees what remains.
    CommandLine const line = readCommandLine(QCoreApplication::arguments());
    if (!line.run)
        return finishProgramLine(line);
    enterWorkingFolder(line, installedTrainingSources());
    return runClient(application);
}
