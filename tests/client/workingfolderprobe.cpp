// The client's start-up in a process of its own, for the tests of one client per working folder.
// Prints "window" once the main window is up and, after a refused start, each message box it
// answered (after pressing Return and Enter at it) as "box", title, text, the buttons that were
// default as shown and whether the box stayed open after the keys, one line each.

#include "mainwindow.h"
#include "startup.h"

#include "modalanswerer.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

namespace {

bool mainWindowIsUp()
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(widget) != nullptr && widget->isVisible())
            return QApplication::activeModalWidget() == nullptr;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    out.setCodec("UTF-8");

    ModalAnswerer answerer;
    answerer.answerAfterReturn(QMessageBox::Ok);
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&watch, &out] {
        if (!mainWindowIsUp())
            return;
        watch.stop();
        out << "window\n";
        out.flush();
    });
    watch.start();

    // The test names the language where it compares texts, else the probe speaks the system's.
    QString const language = qEnvironmentVariable("PRAXEL_PROBE_LANGUAGE");
    int const exitCode = runClient(application, language.isEmpty() ? QLocale::system() : QLocale(language));

    for (AnsweredBox const& box : answerer.boxes())
        out << "box\n"
            << box.title << '\n'
            << box.text << '\n'
            << int(box.shownDefault) << '\n'
            << (box.openAfterKeys ? "open" : "closed") << '\n';
    out.flush();
    return exitCode;
}
