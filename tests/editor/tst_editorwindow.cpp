// The editor's window as a program on a desktop: the size it opens at, what it remembers from
// one run to the next, and its Help menu.

#include "editorfixture.h"
#include "editormemory.h"
#include "editorwindow.h"
#include "menudriver.h"
#include "settingsplace.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// A 1366 × 768 laptop screen less a desktop panel of 40 pixels.
QSize const smallScreen(1366, 728);
// What a window manager adds around the window: a title bar and a thin frame.
QSize const frame(8, 36);

} // namespace

// A later run of the program is played by a second EditorWindow built after the first one is gone.
// What passes between them goes through the stored settings, which EditorMemory reads.
class TestEditorWindow : public QObject {
    Q_OBJECT

private slots:
    void opensAtASizeThatFitsASmallScreen();
    void previewStaysOnTheToolbarAtTheDefaultWidth();
    void remembersItsWindowFromOneRunToTheNext();
    void remembersTheFolderOpenedLast();
    void aFolderThatIsGoneIsNotOpenedAgain();
    void helpMenuTellsTheVersionAndTheLicence();
    void opensTheFolderItIsGiven_data();
    void opensTheFolderItIsGiven();

private:
    SettingsPlace settingsPlace;
};

void TestEditorWindow::opensAtASizeThatFitsASmallScreen()
{
    // The size excludes the window manager's frame, which is added before comparing: at most 1366
    // - 8 = 1358 wide and 728 - 36 = 692 high.
    QSize const size = defaultEditorWindowSize(smallScreen);
    QVERIFY2(size.width() + frame.width() <= smallScreen.width(), qPrintable(QString::number(size.width())));
    QVERIFY2(
        size.height() + frame.height() <= smallScreen.height(), qPrintable(QString::number(size.height())));
    // The window can be that small: its layout does not push it larger, its bottom off the screen.
    EditorWindow window;
    // A layout's minimum wins over resize(), so the default size holds only while the minimum is
    // not larger in either direction.
    QSize const least = window.minimumSizeHint();
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
        qPrintable(QStringLiteral("%1 × %2").arg(least.width()).arg(least.height())));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Compared after the window is exposed, since showing it activates the layout, which could
    // still enlarge it.
    QCOMPARE(window.size(), size);
    // QRect::bottom() is the last row inside the rectangle, hence the strict comparison: in a
    // window 692 high, a status bar that fits ends at row 691 at most.
    QVERIFY(window.statusBar()->geometry().bottom() < window.height());
}

void TestEditorWindow::previewStaysOnTheToolbarAtTheDefaultWidth()
{
    EditorWindow window;
    window.resize(defaultEditorWindowSize(smallScreen));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("toolBar"));
    auto* preview = window.findChild<QAction*>(QStringLiteral("previewAction"));
    // The toolbar makes a button for each action it holds; the result is null when the action is
    // not on the toolbar.
    QWidget* const button = toolBar->widgetForAction(preview);
    QVERIFY(button != nullptr);
    // A QToolBar that is too narrow hides the buttons that do not fit and offers them in its
    // extension menu, so visibility tells the two cases apart.
    QVERIFY2(button->isVisible(), "the preview went into the toolbar's overflow menu");
    // The button's geometry is in the toolbar's coordinates, as is rect(), so the two can be
    // compared directly. This also catches a button that is cut at the edge.
    QVERIFY(toolBar->rect().contains(button->geometry()));
}

void TestEditorWindow::remembersItsWindowFromOneRunToTheNext()
{
    // Declared outside the block so that it outlives the first window.
    QRect placed;
    {
        EditorWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Apart from where and how large it opens, within the offscreen platform's small screen.
        window.setGeometry(QRect(QPoint(24, 30), window.minimumSizeHint() + QSize(10, 12)));
        // Read back from the window, because the platform may have adjusted the requested
        // rectangle.
        placed = window.geometry();
        QVERIFY(window.close());
    }
    EditorWindow next;
    // This window is never shown: the remembered geometry is already in place once the constructor
    // ends.
    QCOMPARE(next.geometry().size(), placed.size());
    QCOMPARE(next.geometry().topLeft(), placed.topLeft());
    QVERIFY(!EditorMemory::windowGeometry().isEmpty());
}

void TestEditorWindow::remembersTheFolderOpenedLast()
{
    // Lives outside the block, so the folder still exists when the second window looks for it.
    EditorPlace place;
    {
        EditorWindow window;
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.close());
    }
    EditorWindow next;
    // Construction alone opens no folder; that takes the separate call to openRememberedFolder().
    QCOMPARE(next.sectionsFolder(), QString());
    QVERIFY(next.openRememberedFolder());
    QCOMPARE(next.sectionsFolder(), QDir(place.sectionsPath()).absolutePath());
    // The label shows the path with the platform's separators, while sectionsFolder() keeps Qt's
    // forward slashes.
    QCOMPARE(
        Drive::child<QLabel>(&next, "folderLabel")->text(), QDir::toNativeSeparators(place.sectionsPath()));
}

void TestEditorWindow::aFolderThatIsGoneIsNotOpenedAgain()
{
    QString gone;
    {
        // The place is declared before the window, so at the end of the block the window is
        // destroyed first and the folder after it.
        EditorPlace place;
        EditorWindow window;
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        gone = window.sectionsFolder();
    }
    // The path is still remembered, so the refusal below comes from the missing folder and not
    // from an empty memory.
    QCOMPARE(EditorMemory::lastFolder(), gone);
    ModalAnswerer answerer;
    EditorWindow next;
    QVERIFY(!next.openRememberedFolder());
    QCOMPARE(next.sectionsFolder(), QString());
    // Nothing to tell: the organiser did not ask for that folder this time.
    QTest::qWait(20);
    // The short wait runs the event loop, so a message box opened with a delay would have been
    // counted here.
    QCOMPARE(answerer.boxes().size(), 0);
}

void TestEditorWindow::helpMenuTellsTheVersionAndTheLicence()
{
    EditorWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ModalAnswerer answerer;
    // Queued before the menu is used, because the box it opens is modal.
    answerer.answer(QMessageBox::Ok);

    chooseFromMenu(&window, "helpMenu", "aboutAction");

    // The box may be answered a little later than the menu call returns, so the count is polled
    // until it reaches one.
    QTRY_COMPARE(answerer.boxes().size(), 1);
    AnsweredBox const box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("О программе"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY2(box.text.startsWith(QStringLiteral("Praxel — редактор разделов")), qPrintable(box.text));
    // The version macro is joined to the text as adjacent string literals, so it has to be defined
    // as a quoted string.
    QVERIFY2(box.text.contains(QStringLiteral("Версия " KVK_PROJECT_VERSION)), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("GPL-3.0-or-later")), qPrintable(box.text));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
}

void TestEditorWindow::opensTheFolderItIsGiven_data()
{
    // Both rows must lead to the same folder: one names it directly, the other names the settings
    // file that points to it.
    QTest::addColumn<QString>("given");
    QTest::newRow("a sections folder") << QStringLiteral("sections");
    QTest::newRow("a training's settings file naming it") << QStringLiteral("Settings.json");
}

void TestEditorWindow::opensTheFolderItIsGiven()
{
    QFETCH(QString, given);
    EditorPlace place;
    // Written for both rows, though only the second opens it. Its "sections" is a relative path,
    // to be resolved against the folder that holds the file.
    QFile settings(place.path(QStringLiteral("Settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"sectionsPath": "sections", "solutionsPath": "shared"})");
    // Closing flushes the text to disk before the window reads the file.
    settings.close();
    EditorWindow window;
    QVERIFY(window.openGivenPath(place.path(given)));
    QCOMPARE(window.sectionsFolder(), QDir(place.sectionsPath()).absolutePath());
}

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
