#include "commandline.h"
#include "startup.h"
#include "trainingfolder.h"

#include <QApplication>
#include <cstdio>

namespace {
QString const desktopFileName = QStringLiteral(KVK_APP_ID);

int finish(CommandLine const& line)
{
    std::fputs(line.output.toLocal8Bit().constData(), stdout);
    std::fputs(line.error.toLocal8Bit().constData(), stderr);
    return line.exitCode;
}
} // namespace

int main(int argc, char* argv[])
{
    // Read when the window system is set up, so before any application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QStringLiteral("praxel"));
    {
        // --help and --version are answered without a display.
        QCoreApplication const early(argc, argv);
        CommandLine const line = readCommandLine(QCoreApplication::arguments(), false);
        if (!line.run)
            return finish(line);
    }
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(desktopFileName);
    CommandLine const line = readCommandLine(QCoreApplication::arguments(), true);
    if (!line.run)
        return finish(line);
    enterWorkingFolder(line, installedTrainingSources());
    return runClient(application);
}
