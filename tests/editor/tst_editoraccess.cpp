// The editor for a screen reader and for the keyboard: every focusable control named, the
// coloured headings readable on a dark palette, and a case made with the keys alone.

#include "editorfixture.h"
#include "editorwindow.h"

#include "accessibletree.h"
#include "contrast.h"
#include "htmlfile.h"
#include "section.h"
#include "typetext.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>

namespace {

double const leastContrast = 4.5;

// A window with a new section, shown and active, as an organiser starts one.
struct NewSection {
    // A QVERIFY that fails in a constructor returns from the constructor alone, so the test body
    // still runs, with the failure already recorded. The window has to be active because
    // QApplication::focusWidget() knows only the active window's focus.
    NewSection()
    {
        window.resize(1200, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
    }
    // The answer is handed over before close(), so that a question raised while closing finds it
    // ready; a modal box would otherwise wait with nobody to press its buttons.
    ~NewSection()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    // Members are destroyed in reverse order: the window goes first, while the answerer and the
    // folder it works in still exist. Keep the window last.
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

// More presses than the window has controls: a control not reached by then is not in the order.
int const mostTabs = 40;

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Keys go to whatever has the focus at that moment, as from a real keyboard, never to a widget the
// test picks. A failed check returns only from this function, so callers that loop have to ask
// QTest whether the test has failed.
void press(QKeySequence const& keys)
{
    QWidget* const target = focused();
    QVERIFY2(target != nullptr, "nothing has the focus");
    QVERIFY2(target->isVisible(), qPrintable(target->objectName() + QStringLiteral(" has the focus unseen")));
    QTest::keySequence(target, keys);
}

// Presses `keys` until `target` has the focus; false when it never came.
bool moveFocusTo(QWidget* target, QKeySequence const& keys)
{
    // The target is looked for before each press, so one that already has the focus costs none.
    // With mostTabs at 40 it is looked for 41 times: at the start and after each of the first 40
    // presses. A failure inside press() ends the loop at once.
    for (int presses = 0; presses <= mostTabs && !QTest::currentTestFailed(); ++presses) {
        if (focused() == target)
            return true;
        press(keys);
    }
    return false;
}

// Looks in two steps because the question's and the answer's editors each hold a child named
// "textEdit"; a search from the window could return the wrong one. Null when either step finds
// nothing, which FOCUS_WITH turns into a failure.
QTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    QWidget* const editor = window->findChild<QWidget*>(QString::fromLatin1(documentEditor));
    return editor != nullptr ? editor->findChild<QTextEdit*>(QStringLiteral("textEdit")) : nullptr;
}

} // namespace

// A macro rather than a function, so that a failed QVERIFY returns from the test itself and
// reports the line of the step. The target expression is evaluated once, into `wanted`.
#define FOCUS_WITH(keys, target)                                                                             \
    do {                                                                                                     \
        QWidget* const wanted = (target);                                                                    \
        QVERIFY(wanted != nullptr);                                                                          \
        QVERIFY2(                                                                                            \
            moveFocusTo(wanted, keys), qPrintable(QStringLiteral("never reaches ") + wanted->objectName())); \
    } while (false)

// The failure message lists all the unnamed objects that were found, joined by "; ", so one run
// shows everything there is to name.
#define VERIFY_EVERY_CONTROL_NAMED(root)                                                                     \
    do {                                                                                                     \
        QStringList const unnamed = unnamedFocusableObjects(root);                                           \
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));                         \
    } while (false)

class TestEditorAccess : public QObject {
    Q_OBJECT

private slots:
    void windowNamesEveryControl();
    void previewNamesEveryControl();
    void caseIsMadeWithTheKeyboardAlone();
    void headingsKeepTheirContrast_data();
    void headingsKeepTheirContrast();
};

// Checked twice, with no case and with one, since adding a case may bring in or enable controls
// that could not take the focus before.
void TestEditorAccess::windowNamesEveryControl()
{
    NewSection section;
    VERIFY_EVERY_CONTROL_NAMED(&section.window);

    Drive::trigger(&section.window, "addCaseAction");

    VERIFY_EVERY_CONTROL_NAMED(&section.window);
}

void TestEditorAccess::previewNamesEveryControl()
{
    NewSection section;
    Drive::trigger(&section.window, "addCaseAction");
    Drive::trigger(&section.window, "previewAction");
    // Looked up once the trigger has returned, so the preview action has to come back while its
    // dialog is still open.
    auto* preview = section.window.findChild<QDialog*>(QStringLiteral("PreviewDialog"));
    QVERIFY(preview != nullptr && preview->isVisible());

    VERIFY_EVERY_CONTROL_NAMED(preview);
}

// Add a case, name it, write its question and its mentor's answer, save: keys pressed where the
// focus is, and the focus always on a control that is shown.
void TestEditorAccess::caseIsMadeWithTheKeyboardAlone()
{
    NewSection section;
    QWidget* const window = &section.window;
    // The shortcut has to do two things: add the case and put the focus in its name field, where
    // the next keys go.
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    auto* caseName = window->findChild<QLineEdit*>(QStringLiteral("caseNameEdit"));
    QCOMPARE(focused(), caseName);
    // Selecting first makes the typed name replace whatever name the new case was given.
    press(QKeySequence::SelectAll);
    typeText(focused(), QStringLiteral("Конфликт"));

    QKeySequence const tab(Qt::Key_Tab);
    FOCUS_WITH(tab, documentEdit(window, "questionEditor"));
    typeText(focused(), QStringLiteral("Что делать?"));
    // Back out of the document to its tabs, on to the mentor's answer, and into it.
    QTabWidget* const documents = window->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so this is the sequence a real
    // keyboard sends.
    FOCUS_WITH(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), documents->tabBar());
    press(QKeySequence(Qt::Key_Right));
    QCOMPARE(documents->currentIndex(), 1);
    FOCUS_WITH(tab, documentEdit(window, "answerEditor"));
    typeText(focused(), QStringLiteral("Поговорить."));
    press(QKeySequence::Save);

    // Read back from the disk, not from the window. value(0) gives an empty Section when nothing
    // was found, so the size check below fails instead of the test crashing.
    Section const saved = Section::findAll(section.place.sectionsPath()).value(0);
    QCOMPARE(saved.cases.size(), 1);
    QCOMPARE(saved.cases.first().name, QStringLiteral("Конфликт"));
    QVERIFY(
        readHTML(saved.dir(), saved.cases.first().questionFileName).contains(QStringLiteral("Что делать?")));
    QVERIFY(
        readHTML(saved.dir(), saved.cases.first().answerFileName).contains(QStringLiteral("Поговорить.")));
}

// Two palettes by five headings make ten rows, the light palette first, each named like
// "casesLabel on the dark palette".
void TestEditorAccess::headingsKeepTheirContrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("label");
    for (bool const dark : { false, true }) {
        QString const palette = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (char const* label :
            { "sectionsLabel", "brokenLabel", "sectionLabel", "casesLabel", "problemsLabel" })
            QTest::newRow(
                qPrintable(QStringLiteral("%1 on the %2 palette").arg(QLatin1String(label), palette)))
                << dark << QString::fromLatin1(label);
    }
}

void TestEditorAccess::headingsKeepTheirContrast()
{
    QFETCH(bool, dark);
    QFETCH(QString, label);
    QPalette const saved = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    // Built after the palette is set, so that any colour the window works out while it is
    // constructed comes from the palette under test.
    NewSection section;
    auto* heading = section.window.findChild<QLabel*>(label);
    QVERIFY(heading != nullptr);
    // A heading may be hidden in a section that has just been made; it is shown here so that its
    // colours can be read as they are drawn.
    heading->show();

    ShownColours const colours = shownColours(heading);
    // The palette belongs to the whole application. It is put back before the ratio is judged,
    // because a failing QVERIFY2 returns and would leave the dark palette to the rows that follow.
    QApplication::setPalette(saved);

    double const ratio = contrastRatio(colours.text, colours.background);
    QVERIFY2(ratio >= leastContrast,
        qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                       .arg(colours.text.name(), colours.background.name())
                       .arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(TestEditorAccess)
#include "tst_editoraccess.moc"
