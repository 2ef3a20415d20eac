// The screenshots of the organiser's guide to the section editor: copies the demo's sections
// into a temporary folder (with one broken section file beside them), starts the real editor
// window there and drives its widgets as an organiser would, saving a picture at each screen.
//
//   praxel-editor-tour <demo folder> <screenshot folder>
//
// Exits non-zero when a step cannot be done or a message box turns up.

#include "desktopfonts.h"
#include "documenteditor.h"
#include "editorwindow.h"
#include "fileutils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace {

QSize const windowSize(1200, 760);

bool fail(QString const& what)
{
    QTextStream(stderr) << "editor tour: " << what << '\n';
    return false;
}

bool save(QWidget* widget, QString const& folder, QString const& name)
{
    QTest::qWait(200);
    QString const path = QDir(folder).absoluteFilePath(name);
    if (!widget->grab().save(path, "PNG", 0))
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}

template <class T> T* child(QWidget* parent, char const* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

bool tour(QString const& demo, QString const& out)
{
    QTemporaryDir place;
    QString const sections = QDir(place.path()).absoluteFilePath(QStringLiteral("sections"));
    if (!QDir().mkpath(sections)
        || !copyDir(QDir(demo).absoluteFilePath(QStringLiteral("sections")), sections))
        return fail(QStringLiteral("cannot copy the demo sections"));
    QFile broken(QDir(sections).absoluteFilePath(QStringLiteral("Черновик.kvs")));
    if (!broken.open(QIODevice::WriteOnly)
        || broken.write(
               "{\n    \"id\": \"{5b0c1b9e-4f7e-4d1e-9a53-0d4a2c8f7e11}\"\n    \"name\": \"Черновик\"\n}\n")
            < 0)
        return fail(QStringLiteral("cannot write the broken section file"));
    broken.close();

    EditorWindow window;
    window.resize(windowSize);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.openSectionsFolder(sections))
        return fail(QStringLiteral("cannot open the sections folder"));
    auto* list = child<QListWidget>(&window, "sectionList");
    if (list->count() == 0)
        return fail(QStringLiteral("no demo section found"));
    list->setCurrentRow(0);
    child<QListWidget>(&window, "caseList")->setCurrentRow(0);
    if (!save(&window, out, QStringLiteral("editor-section.png")))
        return false;

    child<QTabWidget>(&window, "documentTabs")->setCurrentIndex(1);
    if (!save(&window, out, QStringLiteral("editor-answer.png")))
        return false;

    child<QTabWidget>(&window, "documentTabs")->setCurrentIndex(0);
    window.findChild<QAction*>(QStringLiteral("previewAction"))->trigger();
    auto* preview = window.findChild<QDialog*>(QStringLiteral("PreviewDialog"));
    if (preview == nullptr)
        return fail(QStringLiteral("no preview"));
    preview->resize(760, 600);
    if (!save(preview, out, QStringLiteral("editor-preview.png")))
        return false;
    preview->close();
    // Leave without the question about unsaved changes: the tour changed nothing.
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: praxel-editor-tour <demo folder> <screenshot folder>")) ? 0 : 2;
    substituteDesktopFonts();
    QTranslator translator;
    (void)translator.load(QStringLiteral("qtbase_ru"), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
    // A message box would mean a step went wrong; it is closed and the tour fails.
    bool boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&boxShown]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            fail(QStringLiteral("a message box: ") + box->text());
            box->reject();
        }
    });
    watch.start(100);
    bool const done = tour(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return done && !boxShown ? 0 : 1;
}
