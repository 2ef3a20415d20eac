// The screenshots of the organiser's guide to the section editor: copies the demo's sections
// into "/tmp/Обучение/sections" (with one broken section file beside them), a folder whose path,
// shown in the window, says nothing about the machine it was taken on; starts the real editor
// window there at the size it opens at and drives its widgets as an organiser would, saving a
// picture at each screen. What the editor remembers goes to a temporary folder.
//
//   praxel-editor-tour <demo folder> <screenshot folder>
//
// Exits non-zero when a step cannot be done or a message box turns up.

#include "desktopfonts.h"
#include "documenteditor.h"
#include "editormemory.h"
#include "editorwindow.h"
#include "fileutils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace {

// A 1366 × 768 screen less a panel, as the README's window size names it.
QSize const screenSize(1366, 728);
QString const placePath = QStringLiteral("/tmp/Обучение");

// The tour's folder, removed again when the tour ends.
struct NeutralPlace {
    ~NeutralPlace()
    {
        if (made)
            QDir(placePath).removeRecursively();
    }
    bool made = false;
};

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
    QTemporaryDir memory;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, memory.path());
    // Someone's own folder of that name is never touched.
    if (QFileInfo::exists(placePath))
        return fail(placePath + QStringLiteral(" is there already"));
    NeutralPlace place;
    place.made = QDir().mkpath(placePath);
    QString const sections = QDir(placePath).absoluteFilePath(QStringLiteral("sections"));
    if (!place.made || !QDir().mkpath(sections)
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
    window.resize(defaultEditorWindowSize(screenSize));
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
