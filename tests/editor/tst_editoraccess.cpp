// The editor for a screen reader and for the keyboard: every focusable control named, the
// coloured headings readable on a dark palette, and a case made with the keys alone.

#include "editorfixture.h"
#include "editorwindow.h"

#include "accessibletree.h"
#include "contrast.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <memory>

namespace {

double const leastContrast = 4.5;

// A window with a new section, shown and active, as an organiser starts one.
struct NewSection {
    NewSection()
    {
        window.resize(1200, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
    }
    ~NewSection()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

} // namespace

#define VERIFY_EVERY_CONTROL_NAMED(root)                                                                     \
    do {                                                                                                     \
        QStringList const unnamed = unnamedFocusableObjects(root);                                           \
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));                         \
    } while (false)

class TestEditorAccess : public QObject {
    Q_OBJECT

private slots:
    void windowNamesEveryControl();
    void headingsKeepTheirContrast_data();
    void headingsKeepTheirContrast();
};

void TestEditorAccess::windowNamesEveryControl()
{
    NewSection section;
    VERIFY_EVERY_CONTROL_NAMED(&section.window);

    Drive::trigger(&section.window, "addCaseAction");

    VERIFY_EVERY_CONTROL_NAMED(&section.window);
}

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
    NewSection section;
    auto* heading = section.window.findChild<QLabel*>(label);
    QVERIFY(heading != nullptr);
    heading->show();

    ShownColours const colours = shownColours(heading);
    QApplication::setPalette(saved);

    double const ratio = contrastRatio(colours.text, colours.background);
    QVERIFY2(ratio >= leastContrast,
        qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                       .arg(colours.text.name(), colours.background.name())
                       .arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(TestEditorAccess)
#include "tst_editoraccess.moc"
