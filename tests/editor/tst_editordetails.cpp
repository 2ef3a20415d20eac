// Small things of the editor's window as a new organiser meets them: a picture chosen again, the
// afterword after a case is deleted, the formatting buttons.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editorwindow.h"
#include "settingsplace.h"
#include "typetext.h"

#include "casebrowser.h"
#include "section.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>

namespace {

// The name "textEdit" occurs in more than one document editor, so the editor is found first and
// its text field inside it.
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
    // The second case is added last and stays the shown one, so tests that write without selecting
    // a case work on index 1. A QVERIFY failing here ends only the constructor.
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
    // Discard is ready before close(), so a question about unsaved changes cannot hold up the end
    // of a test.
    ~TwoCases()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    // Only PNG files directly in the sections folder, sorted by name, so the result can be
    // compared with a fixed list.
    QStringList picturesInFolder() const
    {
        return QDir(place.sectionsPath()).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    }
    // The window is declared last so that it is destroyed first, before the answerer and the
    // folder.
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

QString pictureOf(QWidget* window, char const* documentEditor)
{
    return Drive::child<DocumentEditor>(window, documentEditor)->image().fileName;
}

// The tables of a document as "rows×columns border: cell|cell|...", and its links as
// "text -> address": what the case browser must show as the editor showed it.
QStringList tablesAndLinks(QTextDocument* document)
{
    QStringList found;
    // Only frames directly under the root are visited; a table inside another table's cell is not
    // listed on its own.
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QStringList cells;
            for (int row = 0; row < table->rows(); ++row)
                for (int column = 0; column < table->columns(); ++column) {
                    // The cursor runs from the first to the last position of the cell, so the
                    // selection is the cell's whole text, and an empty cell gives an empty string.
                    QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
                    cell.setPosition(
                        table->cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    cells << cell.selectedText();
                }
            // A table of 2 rows and 3 columns with border 1 and only its first two cells filled
            // gives "2×3 1: Кто|Что||||": six cells, five separators.
            found << QStringLiteral("%1×%2 %3: %4")
                         .arg(table->rows())
                         .arg(table->columns())
                         .arg(table->format().border())
                         .arg(cells.join(QLatin1Char('|')));
        }
    // Walking the blocks reaches the text inside table cells too. A link is reported once for each
    // fragment, so one with mixed formatting would appear in several pieces.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                found << it.fragment().text() + QStringLiteral(" -> ")
                        + it.fragment().charFormat().anchorHref();
    return found;
}

// What the learner's case browser shows of the saved question of the shown case.
QStringList savedQuestionInTheBrowser(TwoCases const& fixture, int caseIndex)
{
    // The section is read back from the disk, so the caller has to save first. When the section,
    // the case or the document is missing, a sentence is returned in place of the list, and the
    // caller's comparison fails with a readable reason.
    QList<Section> const sections = Section::findAll(fixture.place.sectionsPath());
    if (sections.isEmpty() || sections.first().cases.size() <= caseIndex)
        return { QStringLiteral("no saved section") };
    // A fresh browser, so nothing of the editor's own document can show through. An empty
    // CaseImage is passed, as only tables and links are of interest.
    CaseBrowser browser;
    if (!browser.showCaseDocument(QDir(fixture.place.sectionsPath()),
            sections.first().cases.at(caseIndex).questionFileName, CaseImage()))
        return { QStringLiteral("the document does not read") };
    return tablesAndLinks(browser.document());
}

// Only prepares the reply, so it has to be called before the action that opens the dialog. The
// text is captured by value because the handler runs later, after this function has returned.
void answerInputDialog(ModalAnswerer& answerer, QString const& text)
{
    answerer.handleDialog([text](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input != nullptr);
        input->setTextValue(text);
        input->accept();
    });
}

} // namespace

// settingsPlace is a member, so it exists before the first test makes a window and lasts until the
// last one is done.
class TestEditorDetails : public QObject {
    Q_OBJECT
    SettingsPlace settingsPlace;

private slots:
    void theSamePictureChosenAgainIsNotCopiedAgain();
    void anotherPictureOfTheSameNameGetsANumberedCopy();
    void theAfterwordStaysShownAndEditableAfterACaseIsDeleted();
    void formattingButtonsShowIconsAndTheirNamesAsTooltips();
    void aTableFromItsButtonReadsBackInTheCaseBrowser();
    void aLinkFromItsButtonReadsBackInTheCaseBrowser();
    void anAddressThatIsNoPageOrMailIsRefused();
};

void TestEditorDetails::theSamePictureChosenAgainIsNotCopiedAgain()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    QString const picture = fixture.place.picture(QStringLiteral("класс.png"), 20, 10);
    // The picture is chosen three times: for both documents of the second case, then for the
    // question of the first. All three have to share one file in the folder.
    Drive::choosePicture(fixture.answerer, window, "questionEditor", picture, CaseImage());
    Drive::choosePicture(fixture.answerer, window, "answerEditor", picture, CaseImage());
    Drive::selectCase(window, 0);
    Drive::choosePicture(fixture.answerer, window, "questionEditor", picture, CaseImage());

    QCOMPARE(fixture.picturesInFolder(), QStringList(QStringLiteral("класс.png")));
    QCOMPARE(pictureOf(window, "questionEditor"), QStringLiteral("класс.png"));
    // Back to the second case: the name it holds has to survive the change of case.
    Drive::selectCase(window, 1);
    QCOMPARE(pictureOf(window, "answerEditor"), QStringLiteral("класс.png"));
}

void TestEditorDetails::anotherPictureOfTheSameNameGetsANumberedCopy()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    // The two files share a name but not their content, so the name alone cannot tell whether a
    // picture is already in the folder.
    QString const blue = pictureAt(fixture.place.path(QStringLiteral("синие/класс.png")), Qt::blue);
    QString const red = pictureAt(fixture.place.path(QStringLiteral("красные/класс.png")), Qt::red);
    Drive::choosePicture(fixture.answerer, window, "questionEditor", blue, CaseImage());
    // "класс.png" is taken by the blue picture, so the red one gets the next free name,
    // "класс_0.png".
    Drive::choosePicture(fixture.answerer, window, "answerEditor", red, CaseImage());
    QCOMPARE(pictureOf(window, "answerEditor"), QStringLiteral("класс_0.png"));
    // Each again: its own earlier copy.
    Drive::choosePicture(fixture.answerer, window, "questionEditor", red, CaseImage());
    // By now both documents show the red picture, and blue still has to come back as "класс.png",
    // not as a third copy such as "класс_1.png".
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
    // The afterword's tab has to be in front when the case goes, as that is the state under test.
    // The afterword belongs to the section, not to a case, so the deletion must not touch it.
    tabs->setCurrentWidget(Drive::child<QWidget>(window, "totalEditor"));
    Drive::typeDocument(window, "totalEditor", QStringLiteral("Итоги"));

    // Given before the click, since the click does not return until the question is answered.
    fixture.answerer.answer(QMessageBox::Yes);
    Drive::click(window, "removeCaseButton");
    QCOMPARE(Drive::caseNames(window).size(), 1);

    QTextEdit* total = documentEdit(window, "totalEditor");
    QCOMPARE(total->toPlainText(), QStringLiteral("Итоги"));
    QVERIFY(!total->isReadOnly());
    // The new text is expected after the old, so the deletion must not have moved the cursor or
    // reloaded the document.
    Drive::typeDocument(window, "totalEditor", QStringLiteral(" раздела"));
    QCOMPARE(total->toPlainText(), QStringLiteral("Итоги раздела"));
    QVERIFY(fixture.window.saveSection());
    // Saved under the section's name alone, with no case in the file name.
    QVERIFY(QFile::exists(fixture.place.sectionPath(QStringLiteral("Раздел Итоги.html"))));
}

void TestEditorDetails::formattingButtonsShowIconsAndTheirNamesAsTooltips()
{
    EditorWindow window;
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("toolBar"));
    for (char const* name : { "boldAction", "italicAction", "underlineAction", "heading1Action",
             "heading2Action", "paragraphAction", "bulletListAction", "numberedListAction" }) {
        auto* action = Drive::child<QAction>(&window, name);
        // Null when the action is not on the tool bar, so this also checks that each action has
        // its button there.
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        QVERIFY2(button != nullptr, name);
        // An icon whose image cannot be found gives a null pixmap, so a missing picture fails here
        // by the action's name.
        QVERIFY2(!action->icon().pixmap(16, 16).isNull(), name);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY2(button->toolTip().startsWith(action->text()), qPrintable(button->toolTip()));
        // The shortcut is compared in the platform's own spelling, as the user reads it.
        QVERIFY2(button->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
            qPrintable(button->toolTip()));
    }
}

void TestEditorDetails::aTableFromItsButtonReadsBackInTheCaseBrowser()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    QTextEdit* edit = documentEdit(window, "questionEditor");
    edit->setFocus();
    // Set up before the trigger, because the dialog blocks until the handler has filled in and
    // accepted it.
    fixture.answerer.handleDialog([](QWidget* dialog) {
        auto* rows = dialog->findChild<QSpinBox*>(QStringLiteral("rowsSpin"));
        auto* columns = dialog->findChild<QSpinBox*>(QStringLiteral("columnsSpin"));
        QVERIFY(rows != nullptr && columns != nullptr);
        rows->setValue(2);
        columns->setValue(3);
        static_cast<QDialog*>(dialog)->accept();
    });
    Drive::trigger(window, "tableAction");
    QCOMPARE(fixture.answerer.pending(), 0);
    // Typed without moving the cursor, so inserting the table has to leave it in the first cell.
    typeText(edit, QStringLiteral("Кто"));
    // As a click into the next cell.
    QTextCursor next = edit->textCursor();
    next.movePosition(QTextCursor::NextCell);
    edit->setTextCursor(next);
    typeText(edit, QStringLiteral("Что"));

    // Taken from the editor first and compared with a fixed text; the browser's view of the saved
    // file then has to equal it.
    QStringList const shown = tablesAndLinks(edit->document());
    QCOMPARE(shown, QStringList(QStringLiteral("2×3 1: Кто|Что||||")));
    QVERIFY(fixture.window.saveSection());
    // Index 1, the second case, was the one shown while the table was written.
    QCOMPARE(savedQuestionInTheBrowser(fixture, 1), shown);
}

void TestEditorDetails::aLinkFromItsButtonReadsBackInTheCaseBrowser()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    Drive::typeDocument(window, "questionEditor", QStringLiteral("Читайте правила на сайте."));
    QTextEdit* edit = documentEdit(window, "questionEditor");
    QTextCursor cursor = edit->textCursor();
    // The text is a single paragraph, so an index in the plain text is also a cursor position in
    // the document.
    int const word = edit->toPlainText().indexOf(QStringLiteral("сайте"));
    cursor.setPosition(word);
    // "сайте" has five letters, so the selection ends five positions on and leaves the full stop
    // outside the link.
    cursor.setPosition(word + 5, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    QCOMPARE(cursor.selectedText(), QStringLiteral("сайте"));
    answerInputDialog(fixture.answerer, QStringLiteral("https://example.org/rules"));
    Drive::trigger(window, "linkAction");
    QCOMPARE(fixture.answerer.pending(), 0);

    QStringList const shown = tablesAndLinks(edit->document());
    QCOMPARE(shown, QStringList(QStringLiteral("сайте -> https://example.org/rules")));
    QVERIFY(fixture.window.saveSection());
    QCOMPARE(savedQuestionInTheBrowser(fixture, 1), shown);

    // The same button with the address emptied makes it text again, in one undo step.
    answerInputDialog(fixture.answerer, QString());
    // No new selection is made: the cursor as the first use left it has to lead back to the link.
    // Only the address goes, the words stay.
    Drive::trigger(window, "linkAction");
    QCOMPARE(tablesAndLinks(edit->document()), QStringList());
    QCOMPARE(edit->toPlainText(), QStringLiteral("Читайте правила на сайте."));
    Drive::trigger(window, "undoAction");
    QCOMPARE(tablesAndLinks(edit->document()), shown);
}

void TestEditorDetails::anAddressThatIsNoPageOrMailIsRefused()
{
    TwoCases fixture;
    QWidget* window = &fixture.window;
    Drive::typeDocument(window, "questionEditor", QStringLiteral("файл"));
    documentEdit(window, "questionEditor")->selectAll();
    answerInputDialog(fixture.answerer, QStringLiteral("file:///etc/passwd"));
    // Two replies are waiting: the input dialog takes the address, and the message box that
    // refuses it takes Ok.
    fixture.answerer.answer(QMessageBox::Ok);
    Drive::trigger(window, "linkAction");
    // Retried for a while rather than checked once, so the test also holds if the message box is
    // answered only after the trigger has returned.
    QTRY_COMPARE(fixture.answerer.pending(), 0);

    QCOMPARE(fixture.answerer.boxes().size(), 1);
    QCOMPARE(fixture.answerer.boxes().first().title, QStringLiteral("Ссылка"));
    QVERIFY(
        fixture.answerer.boxes().first().text.contains(QStringLiteral("«file:///etc/passwd» не годится")));
    // A refused address has to leave the selected text as it was, without a link.
    QCOMPARE(tablesAndLinks(documentEdit(window, "questionEditor")->document()), QStringList());
}

QTEST_MAIN(TestEditorDetails)
#include "tst_editordetails.moc"
