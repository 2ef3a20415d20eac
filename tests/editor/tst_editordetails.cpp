// Small things of the editor's window as a new organiser meets them: a picture chosen again, the
// afterword after a case is deleted, the formatting buttons.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editorwindow.h"
#include "settingsplace.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

QTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    return Drive::child<QTextEdit>(Drive::child<DocumentEditor>(window, documentEditor), "textEdit");
}

// A PNG of one colour at `path`, its folder made.
QString pictureAt(QString const& path, QColor const& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG") ? path : QString();
}

// A window with a new section of two cases.
struct TwoCases {
    TwoCases()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
        Drive::trigger(&window, "addCaseAction");
        Drive::trigger(&window, "addCaseAction");
    }
    ~TwoCases()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    QStringList picturesInFolder() const
    {
        return QDir(place.sectionsPath()).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    }
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

QString pictureOf(QWidget* window, char const* documentEditor)
{
    return Drive::child<DocumentEditor>(window, documentEditor)->image().fileName;
}

} // namespace

class TestEditorDetails : public QObject {
    Q_OBJECT
    SettingsPlace settingsPlace;

private slots:
    void theSamePictureChosenAgainIsNotCopiedAgain();
    void anotherPictureOfTheSameNameGetsANumberedCopy();
    void theAfterwordStaysShownAndEditableAfterACaseIsDeleted();
    void formattingButtonsShowIconsAndTheirNamesAsTooltips();
};

void TestEditorDetails::theSamePictureChosenAgainIsNotCopiedAgain()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    QString const picture = fixture.place.picture(QStringLiteral("класс.png"), 20, 10);
    Drive::choosePicture(fixture.answerer, window, "questionEditor", picture, CaseImage());
    Drive::choosePicture(fixture.answerer, window, "answerEditor", picture, CaseImage());
    Drive::selectCase(window, 0);
    Drive::choosePicture(fixture.answerer, window, "questionEditor", picture, CaseImage());

    QCOMPARE(fixture.picturesInFolder(), QStringList(QStringLiteral("класс.png")));
    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("класс.png"));
    Drive::selectCase(window, 1);
    QCOMPARE(pictureOf(window, "answerEditor"), QStringLiteral("класс.png"));
}

void TestEditorDetails::anotherPictureOfTheSameNameGetsANumberedCopy()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    QString const blue = pictureAt(fixture.place.path(QStringLiteral("синие/класс.png")), Qt::blue);
    QString const red = pictureAt(fixture.place.path(QStringLiteral("красные/класс.png")), Qt::red);
    Drive::choosePicture(fixture.answerer, window, "questionEditor", blue, CaseImage());
    Drive::choosePicture(fixture.answerer, window, "answerEditor", red, CaseImage());
    QCOMPARE(pictureOf(window, "answerEditor"), QStringLiteral("класс_0.png"));
    // Each again: its own earlier copy.
    Drive::choosePicture(fixture.answerer, window, "questionEditor", red, CaseImage());
    Drive::choosePicture(fixture.answerer, window, "answerEditor", blue, CaseImage());

    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("класс_0.png"));
    QCOMPARE(pictureOf(window, "answerEditor"), QStringLiteral("класс.png"));
    QCOMPARE(fixture.picturesInFolder(),
        QStringList({ QStringLiteral("класс.png"), QStringLiteral("класс_0.png") }));
}

void TestEditorDetails::theAfterwordStaysShownAndEditableAfterACaseIsDeleted()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    auto* tabs = Drive::child<QTabWidget>(window, "documentTabs");
    tabs->setCurrentWidget(Drive::child<QWidget>(window, "totalEditor"));
    Drive::typeDocument(window, "totalEditor", QStringLiteral("Итоги"));

    fixture.answerer.answer(QMessageBox::Yes);
    Drive::click(window, "removeCaseButton");
    QCOMPARE(Drive::caseNames(window).size(), 1);

    QTextEdit* total = documentEdit(window, "totalEditor");
    QCOMPARE(total->toPlainText(), QStringLiteral("Итоги"));
    QVERIFY(!total->isReadOnly());
    Drive::typeDocument(window, "totalEditor", QStringLiteral(" раздела"));
    QCOMPARE(total->toPlainText(), QStringLiteral("Итоги раздела"));
    QVERIFY(fixture.window.saveSection());
    QVERIFY(QFile::exists(fixture.place.sectionPath(QStringLiteral("Раздел Итоги.html"))));
}

void TestEditorDetails::formattingButtonsShowIconsAndTheirNamesAsTooltips()
{
    EditorWindow window;
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("toolBar"));
    for (char const* name : { "boldAction", "italicAction", "underlineAction", "heading1Action",
             "heading2Action", "paragraphAction", "bulletListAction", "numberedListAction" }) {
        auto* action = Drive::child<QAction>(&window, name);
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        QVERIFY2(button != nullptr, name);
        QVERIFY2(!action->icon().pixmap(16, 16).isNull(), name);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY2(button->toolTip().startsWith(action->text()), qPrintable(button->toolTip()));
        QVERIFY2(button->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
            qPrintable(button->toolTip()));
    }
}

QTEST_MAIN(TestEditorDetails)
#include "tst_editordetails.moc"
