// One undo for the whole section: the toolbar's "Отменить" and Ctrl+Z take back the last change,
// whether it was typing, a case added, removed, moved or renamed, or a picture.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editorwindow.h"
#include "section.h"
#include "settingsplace.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// The question editor and the answer editor each hold a child named "textEdit", so the search goes
// in two steps: first the DocumentEditor by its own name, then the text field inside it.
QTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    return Drive::child<QTextEdit>(Drive::child<DocumentEditor>(window, documentEditor), "textEdit");
}

// Reads the picture's file name from the editor on screen, not from the saved section. A document
// without a picture gives an empty string, which the tests compare with QString().
QString pictureOf(QWidget* window, char const* documentEditor)
{
    return Drive::child<DocumentEditor>(window, documentEditor)->image().fileName;
}

// A window with a saved section of two cases, "Первый" and "Второй", each with a question and an
// answer typed; the second case is shown.
struct TwoCases {
    // Leaves a saved, unmodified window with the second case current. The undo history is not
    // empty at that point, so a test that undoes more than it did itself would start taking the
    // fixture's own steps back.
    TwoCases()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // Typing and keyboard focus need an active window, so no input is sent before the wait
        // ends.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        // The file's base name becomes the section's name and the start of its documents' names.
        // Tests rely on it later, in "Раздел Кейс1 Вопрос.html" and in the name field.
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
        // An added case becomes the current one, so the name and both documents typed next go to
        // it. The name is part of each text ("Вопрос Первый", "Ответ Второй"), which lets a test
        // tell whose document is shown.
        for (QString const& name : { QStringLiteral("Первый"), QStringLiteral("Второй") }) {
            Drive::trigger(&window, "addCaseAction");
            Drive::retype(&window, "caseNameEdit", name);
            Drive::typeDocument(&window, "questionEditor", QStringLiteral("Вопрос ") + name);
            Drive::typeDocument(&window, "answerEditor", QStringLiteral("Ответ ") + name);
        }
        // This save is the clean state that isWindowModified() is measured against in the tests.
        QVERIFY(window.saveSection());
    }
    ~TwoCases()
    {
        // Closing a modified window asks what to do with the changes, so the answer has to be
        // queued before close() is called.
        if (window.isWindowModified())
            answerer.answer(QMessageBox::Discard);
        window.close();
    }
    QString file(QString const& name) const { return place.sectionPath(name); }
    // Reads the sections folder from disk, so it shows what a save really wrote and not what the
    // window holds. The fixture makes a single section, so the first one found is the right one;
    // with none found the list is empty.
    QList<Case> savedCases() const
    {
        QList<Section> const sections = Section::findAll(place.sectionsPath());
        return sections.isEmpty() ? QList<Case>() : sections.first().cases;
    }

    // Members are destroyed in reverse order: the window goes first, while the answerer and the
    // folder it works in still exist. Keep the window last.
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

} // namespace

// Each test builds its own TwoCases, so neither files nor undo steps pass from one test to the
// next.
class TestEditorUndo : public QObject {
    Q_OBJECT
    SettingsPlace settingsPlace;

private slots:
    void undoingADeleteBringsTheCaseBackWithItsDocuments();
    void undoingAMoveRestoresTheOrder();
    void undoingAPictureChangeGivesThePictureBefore();
    void aTypedCaseNameIsOneStep();
    void anAddedCaseUndoneLeavesNoFilesAfterTheSave();
    void ctrlZInANameFieldUndoesTheLastChangeOfTheSection();
    void undoingBackToTheSaveLeavesNothingUnsaved();
};

void TestEditorUndo::undoingADeleteBringsTheCaseBackWithItsDocuments()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    // The fixture ends on the second case. Row 0 is selected so that the removed case is not the
    // last one and its return has to respect the position.
    Drive::selectCase(window, 0);
    // The removal asks for confirmation in a modal box, so Yes is queued before the click that
    // opens it.
    fixture.answerer.answer(QMessageBox::Yes);
    Drive::click(window, "removeCaseButton");
    QCOMPARE(Drive::caseNames(window), QStringList(QStringLiteral("Второй")));

    Drive::trigger(window, "undoAction");

    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Первый"), QStringLiteral("Второй") }));
    // Undo also selects the case it brought back, and so the editors checked next show the first
    // case's documents.
    QCOMPARE(Drive::child<QListWidget>(window, "caseList")->currentRow(), 0);
    QCOMPARE(documentEdit(window, "questionEditor")->toPlainText(), QStringLiteral("Вопрос Первый"));
    QCOMPARE(documentEdit(window, "answerEditor")->toPlainText(), QStringLiteral("Ответ Первый"));
    QVERIFY(fixture.window.saveSection());
    QCOMPARE(fixture.savedCases().size(), 2);
    QVERIFY(QFile::exists(fixture.file(QStringLiteral("Раздел Кейс1 Вопрос.html"))));

    // The save in between does not cut the history: the undone removal can still be redone after
    // it.
    Drive::trigger(window, "redoAction");
    QCOMPARE(Drive::caseNames(window), QStringList(QStringLiteral("Второй")));
    QVERIFY(fixture.window.saveSection());
    QCOMPARE(fixture.savedCases().size(), 1);
    // Saving without the case deletes its document. The remaining case keeps the file name with
    // Кейс2 although it is now first in the list, so files are not renumbered.
    QVERIFY(!QFile::exists(fixture.file(QStringLiteral("Раздел Кейс1 Вопрос.html"))));
    QVERIFY(QFile::exists(fixture.file(QStringLiteral("Раздел Кейс2 Вопрос.html"))));
}

void TestEditorUndo::undoingAMoveRestoresTheOrder()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    // The second case is current, so it moves from row 1 to row 0.
    Drive::click(window, "moveUpButton");
    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Второй"), QStringLiteral("Первый") }));

    Drive::trigger(window, "undoAction");

    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Первый"), QStringLiteral("Второй") }));
    // The selection follows the moved case back to row 1, and its question stays in the editor.
    QCOMPARE(Drive::child<QListWidget>(window, "caseList")->currentRow(), 1);
    QCOMPARE(documentEdit(window, "questionEditor")->toPlainText(), QStringLiteral("Вопрос Второй"));
    Drive::trigger(window, "redoAction");
    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Второй"), QStringLiteral("Первый") }));
}

void TestEditorUndo::undoingAPictureChangeGivesThePictureBefore()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    CaseImage right;
    right.horAlign = Right;
    // The first picture is aligned right and the second keeps the default placement, so the
    // alignment seen after an undo shows which picture's settings are in force.
    Drive::choosePicture(fixture.answerer, window, "questionEditor",
        fixture.place.picture(QStringLiteral("один.png"), 20, 10), right);
    Drive::choosePicture(fixture.answerer, window, "questionEditor",
        fixture.place.picture(QStringLiteral("два.png"), 30, 10), CaseImage());
    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("два.png"));

    Drive::trigger(window, "undoAction");
    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("один.png"));
    // One undo restores the whole image record, the alignment together with the file name.
    QCOMPARE(Drive::child<DocumentEditor>(window, "questionEditor")->image().horAlign, Right);
    Drive::trigger(window, "undoAction");
    // The first picture's placement, tuned after choosing it, was one step with the choice.
    QCOMPARE(pictureOf(window, "questionEditor"), QString());
    QVERIFY(fixture.window.saveSection());
    // The pictures were given to the second case, hence index 1. Its saved record must have lost
    // the picture as well.
    QCOMPARE(fixture.savedCases().at(1).questionImage.fileName, QString());
    Drive::trigger(window, "redoAction");
    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("один.png"));
}

void TestEditorUndo::aTypedCaseNameIsOneStep()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    Drive::retype(window, "caseNameEdit", QStringLiteral("Третий"));
    // The list shows the new name as soon as it is typed, before any save.
    QCOMPARE(Drive::caseNames(window).last(), QStringLiteral("Третий"));

    Drive::trigger(window, "undoAction");

    // A single undo has to land on the whole former name, not on a part of the typed word.
    QCOMPARE(Drive::caseNames(window).last(), QStringLiteral("Второй"));
    QCOMPARE(Drive::child<QLineEdit>(window, "caseNameEdit")->text(), QStringLiteral("Второй"));
    // The former name is the saved one, so the window counts as unmodified again without another
    // save.
    QVERIFY(!window->isWindowModified());
}

void TestEditorUndo::anAddedCaseUndoneLeavesNoFilesAfterTheSave()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    Drive::trigger(window, "addCaseAction");
    Drive::typeDocument(window, "questionEditor", QStringLiteral("Вопрос третьего"));
    // Saved on purpose before the undo: the third case's files now exist on disk, and the later
    // save has to delete them.
    QVERIFY(fixture.window.saveSection());
    QVERIFY(QFile::exists(fixture.file(QStringLiteral("Раздел Кейс3 Вопрос.html"))));

    // Two steps are taken back in turn: the first undo empties the question and leaves the case,
    // the second removes the case itself.
    Drive::trigger(window, "undoAction");
    QCOMPARE(documentEdit(window, "questionEditor")->toPlainText(), QString());
    Drive::trigger(window, "undoAction");
    QCOMPARE(Drive::caseNames(window).size(), 2);
    QVERIFY(fixture.window.saveSection());

    QCOMPARE(fixture.savedCases().size(), 2);
    QVERIFY(!QFile::exists(fixture.file(QStringLiteral("Раздел Кейс3 Вопрос.html"))));
    // The answer's file is checked too, though no answer was typed for this case.
    QVERIFY(!QFile::exists(fixture.file(QStringLiteral("Раздел Кейс3 Ответ.html"))));
}

void TestEditorUndo::ctrlZInANameFieldUndoesTheLastChangeOfTheSection()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    // The move is the last change of the section, made outside the name field, so it is what
    // Ctrl+Z must take back.
    Drive::click(window, "moveUpButton");
    auto* nameEdit = Drive::child<QLineEdit>(window, "nameEdit");
    nameEdit->setFocus();
    QApplication::setActiveWindow(window);

    // The key goes to the line edit itself, which has an undo of its own for typed text. The order
    // of the cases must change and the field's text must not.
    QTest::keySequence(nameEdit, QKeySequence(QKeySequence::Undo));

    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Первый"), QStringLiteral("Второй") }));
    QCOMPARE(nameEdit->text(), QStringLiteral("Раздел"));
}

void TestEditorUndo::undoingBackToTheSaveLeavesNothingUnsaved()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    QVERIFY(!window->isWindowModified());
    // Two different kinds of change make two steps: the section's name, then the answer's text.
    Drive::retype(window, "nameEdit", QStringLiteral("Другой"));
    Drive::typeDocument(window, "answerEditor", QStringLiteral(" ещё"));
    QVERIFY(window->isWindowModified());
    Drive::trigger(window, "undoAction");
    // Only the answer is back; the name still differs from the saved one, so the window stays
    // modified until the second undo.
    QVERIFY(window->isWindowModified());
    Drive::trigger(window, "undoAction");
    QCOMPARE(Drive::child<QLineEdit>(window, "nameEdit")->text(), QStringLiteral("Раздел"));
    QVERIFY(!window->isWindowModified());
}

// The Q_OBJECT class is defined in this .cpp, so the generated .moc has to be included after it.
QTEST_MAIN(TestEditorUndo)
#include "tst_editorundo.moc"
