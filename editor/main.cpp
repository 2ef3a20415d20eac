#include "desktopfonts.h"
#include "editorwindow.h"
#include "kvkit.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
    KVKit::instance()->init();

    EditorWindow window;
    window.show();
    return application.exec();
}
