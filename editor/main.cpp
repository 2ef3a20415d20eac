#include "desktopfonts.h"
#include "editorcommandline.h"
#include "editorwindow.h"
#include "kvkit.h"
#include "learnersanswers.h"
#include "reviewboard.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {
QString const desktopFileName = QStringLiteral(KVK_EDITOR_APP_ID);

ProgramLine readLine(QStringList const& arguments)
{
    return readEditorCommandLine(arguments);
}
} // namespace

int main(int argc, char* argv[])
{
    // Read when the window system is set up, so before any application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setApplicationName(QStringLiteral("praxel-editor"));
    if (int exitCode = 0; answeredWithoutDisplay(argc, argv, readLine, exitCode))
        return exitCode;
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(desktopFileName);
    EditorCommandLine const line = readEditorCommandLine(QCoreApplication::arguments());
    if (!line.run)
        return finishProgramLine(line);
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
    KVKit::instance()->init();

    EditorWindow window;
    window.show();
    // As a desktop program opens what it is given; without it, where the organiser left off.
    if (!line.openPath.isEmpty())
        window.openGivenPath(line.openPath);
    else
        window.openRememberedFolder();
    int const exitCode = application.exec();
    // A read held up by a hanging file server would still run while the program's statics are
    // destroyed; it only reads, so the program ends without waiting for it.
    if (ReviewBoard::runningLoadings() > 0 || LearnersAnswers::runningReads() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
