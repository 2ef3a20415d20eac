#include "desktopfonts.h"
#include "editorcommandline.h"
#include "editorwindow.h"
#include "kvkit.h"

#include <QApplication>
#include <QTranslator>
#include <cstdio>

namespace {
QString const desktopFileName = QStringLiteral(KVK_EDITOR_APP_ID);

int finish(EditorCommandLine const& line)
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
    QCoreApplication::setApplicationName(QStringLiteral("praxel-editor"));
    {
        // --help and --version are answered without a display.
        QCoreApplication const early(argc, argv);
        EditorCommandLine const line = readEditorCommandLine(QCoreApplication::arguments(), false);
        if (!line.run)
            return finish(line);
    }
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(desktopFileName);
    EditorCommandLine const line = readEditorCommandLine(QCoreApplication::arguments(), true);
    if (!line.run)
        return finish(line);
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
    KVKit::instance()->init();

    EditorWindow window;
    window.show();
    return application.exec();
}
