#include "mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QTranslator>

namespace {

// The forms name the Windows desktop fonts; elsewhere they are drawn with installed stand-ins.
void substituteDesktopFonts()
{
#ifndef Q_OS_WIN
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    substituteDesktopFonts();

    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);

    MainWindow window;
    window.show();
    return application.exec();
}
