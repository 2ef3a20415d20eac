// The remarks ("Замечания") follow the editing, lead to their case, and a section file that does
// not open can be opened from "Не открываются" when the editor can mend it.

#include "editorfixture.h"
#include "editorwindow.h"
#include "section.h"
#include "settingsplace.h"
#include "testfiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

namespace {

// Reads the rows from top to bottom as they are at the moment of the call, so a test that waits
// for a change has to call it again on each try.
QStringList listTexts(QWidget* window, char const* list)
{
    QStringList texts;
    auto* widget = Drive::child<QListWidget>(window, list);
    for (int row = 0; row < widget->count(); ++row)
        texts.append(widget->item(row)->text());
    return texts;
}

void doubleClickRow(QWidget* window, char const* list, int row)
{
    auto* widget = Drive::child<QListWidget>(window, list);
    // Guards the item() call below, which returns null for a row that does not exist. A failure
    // marks the test as failed but leaves only this function, so the caller runs on.
    QVERIFY(row < widget->count());
    QPoint const at = widget->visualItemRect(widget->item(row)).center();
    // A user's double click: a click, then the second press that the system tells as double.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
}

// The remarks are compared as whole strings. They count cases from 1, while the rows of the case
// list count from 0.
QString const emptyQuestionOfFirst = QStringLiteral("кейс 1: документ вопроса пуст");
QString const emptyAnswerOfSecond = QStringLiteral("кейс 2: документ ответа наставника пуст");

// A new, unsaved section of two cases with nothing typed in their documents.
struct TwoEmptyCases {
    TwoEmptyCases()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window, and the test of the double click asks which field
        // has it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
        Drive::trigger(&window, "addCaseAction");
        Drive::trigger(&window, "addCaseAction");
    }
    ~TwoEmptyCases()
    {
        // The section was never saved, so closing asks about it. The answer must be ready before
        // close(), because a modal box holds up the call until it is answered.
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    // Members are destroyed in reverse order: the window goes first, while the answerer and the
    // folder it works on still exist.
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

} // namespace

class TestEditorRemarks : public QObject {
    Q_OBJECT
    SettingsPlace settingsPlace;

private slots:
    void remarksFollowTheTypingBeforeASave();
    void typingIsCheckedOnceItPauses();
    void aDoubleClickOnARemarkShowsItsCase();
    void aSectionFileWithoutANameOpensToBeMended();
    void aFileThatIsNoJsonRecordStaysListed();
};

void TestEditorRemarks::remarksFollowTheTypingBeforeASave()
{
    TwoEmptyCases fixture;
    QWidget* window = &fixture.window;
    // The remarks appear some time after the change, so this polls until the list has them. Once
    // one is there the other can be checked at once.
    QTRY_VERIFY(listTexts(window, "problemList").contains(emptyQuestionOfFirst));
    QVERIFY(listTexts(window, "problemList").contains(emptyAnswerOfSecond));

    Drive::selectCase(window, 0);
    Drive::typeDocument(window, "questionEditor", QStringLiteral("Что делать?"));

    // On a failure the message shows the remarks that were in the list, joined by bars.
    QTRY_VERIFY2(!listTexts(window, "problemList").contains(emptyQuestionOfFirst),
        qPrintable(listTexts(window, "problemList").join(QLatin1Char('|'))));
    QVERIFY(listTexts(window, "problemList").contains(emptyAnswerOfSecond));
    // No file exists yet, so the remarks must come from what is in the window and not from the
    // disk.
    QVERIFY(!QFile::exists(fixture.place.sectionPath(QStringLiteral("Раздел.kvs"))));
    // A name taken away is remarked on as well.
    Drive::retype(window, "nameEdit", QString());
    QTRY_VERIFY(listTexts(window, "problemList").contains(QStringLiteral("у раздела нет названия \"name\"")));
}

// Twenty keys typed in a row are one check, not twenty: the list is filled anew once.
void TestEditorRemarks::typingIsCheckedOnceItPauses()
{
    TwoEmptyCases fixture;
    QWidget* window = &fixture.window;
    Drive::selectCase(window, 0);
    QTRY_VERIFY(listTexts(window, "problemList").contains(emptyQuestionOfFirst));
    // Filling a list widget anew resets its model, so the resets count the checks. The spy is made
    // after the first remarks have arrived, or their filling would be counted as well.
    QSignalSpy checks(
        Drive::child<QListWidget>(window, "problemList")->model(), &QAbstractItemModel::modelReset);

    Drive::typeDocument(window, "questionEditor", QStringLiteral("Двадцать знаков текста"));

    QTRY_VERIFY(!listTexts(window, "problemList").contains(emptyQuestionOfFirst));
    // The first key alone already ends the emptiness of the question. A check for each key would
    // therefore remove the remark early and leave a count other than one after the typing.
    QCOMPARE(checks.count(), 1);
}

void TestEditorRemarks::aDoubleClickOnARemarkShowsItsCase()
{
    TwoEmptyCases fixture;
    QWidget* window = &fixture.window;
    // The first case is made current so that the double click has to change the selection to reach
    // the second.
    Drive::selectCase(window, 0);
    QTRY_VERIFY(listTexts(window, "problemList").contains(emptyAnswerOfSecond));
    // The row is looked up, since the order of the remarks is not part of this test.
    int const row = listTexts(window, "problemList").indexOf(emptyAnswerOfSecond);

    doubleClickRow(window, "problemList", row);

    // Row 1 is the case that the remark calls "кейс 2".
    QCOMPARE(Drive::child<QListWidget>(window, "caseList")->currentRow(), 1);
    QVERIFY(Drive::child<QLineEdit>(window, "caseNameEdit")->hasFocus());
}

void TestEditorRemarks::aSectionFileWithoutANameOpensToBeMended()
{
    EditorPlace place;
    // Well-formed JSON with a description and cases but neither a name nor an id, which is enough
    // to be listed as broken and still be mended.
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Безымянный.kvs")),
        R"({ "description": "Описание", "cases": [] })"));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));
    QCOMPARE(listTexts(&window, "brokenList").size(), 1);

    doubleClickRow(&window, "brokenList", 0);

    QCOMPARE(Drive::child<QLineEdit>(&window, "nameEdit")->text(), QString());
    QVERIFY(Drive::child<QWidget>(&window, "sectionPanel")->isEnabled());
    Drive::retype(&window, "nameEdit", QStringLiteral("Найденный"));
    QVERIFY(window.saveSection());
    // Reads the folder from the disk again, so the checks below are about the saved file: the
    // typed name, the old description kept, and an id the source did not have.
    QList<Section> const sections = Section::findAll(place.sectionsPath());
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections.first().name, QStringLiteral("Найденный"));
    QCOMPARE(sections.first().description, QStringLiteral("Описание"));
    QVERIFY(!sections.first().id.isNull());
    QCOMPARE(listTexts(&window, "brokenList"), QStringList());
}

void TestEditorRemarks::aFileThatIsNoJsonRecordStaysListed()
{
    EditorPlace place;
    // The record breaks off after the colon, so it cannot be parsed and there is nothing to mend.
    QVERIFY(writeFile(place.sectionPath(QStringLiteral("Сломанный.kvs")), R"({ "name": )"));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QVERIFY(window.openSectionsFolder(place.sectionsPath()));

    doubleClickRow(&window, "brokenList", 0);

    // The refusal leaves the section panel disabled, is told in the status bar and raises no
    // message box.
    QVERIFY(!Drive::child<QWidget>(&window, "sectionPanel")->isEnabled());
    QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("открыть не может")));
    QCOMPARE(listTexts(&window, "brokenList").size(), 1);
    QCOMPARE(answerer.boxes().size(), 0);
}

// Provides main() with an application object, which the widgets need before any of them is made.
QTEST_MAIN(TestEditorRemarks)
#include "tst_editorremarks.moc"
