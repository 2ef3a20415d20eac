// The editor's menu actions and their shortcuts, each used once: formatting, undo, the case
// actions, the preview, a copy, removal, and opening through the dialogs.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editorwindow.h"
#include "htmlfile.h"
#include "settingsplace.h"
#include "testfiles.h"
#include "typetext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace {

// Two steps, since the question's and the answer's editors both hold a child named "textEdit".
QTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    return Drive::child<QTextEdit>(Drive::child<DocumentEditor>(window, documentEditor), "textEdit");
}

// The rows from top to bottom; an empty list widget gives an empty QStringList, which is what the
// deletion test compares with.
QStringList listTexts(QWidget* window, char const* list)
{
    QStringList texts;
    auto* widget = Drive::child<QListWidget>(window, list);
    for (int row = 0; row < widget->count(); ++row)
        texts.append(widget->item(row)->text());
    return texts;
}

// A window with a new section of one case, "Кейс", whose two documents hold a line each.
struct OneCase {
    // The order matters: a folder has to be open before a section is made in it, and a case has to
    // exist before it can be named and written. A QVERIFY failing here ends only the constructor,
    // not the test that uses it.
    OneCase()
    {
        window.show();
        // Shortcuts reach only the active window.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
        Drive::trigger(&window, "addCaseAction");
        Drive::retype(&window, "caseNameEdit", QStringLiteral("Кейс"));
        Drive::typeDocument(&window, "questionEditor", QStringLiteral("Вопрос"));
        // Typed after the question, so the answer holds the latest change; the undo test depends
        // on that.
        Drive::typeDocument(&window, "answerEditor", QStringLiteral("Ответ"));
    }
    // The fixture leaves unsaved changes behind in many tests, so Discard is made ready before
    // close() can ask about them.
    ~OneCase()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    // The window is declared last and so destroyed first, while the answerer and the folder still
    // exist.
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

// As typed: to the widget with the focus.
void press(QWidget* window, QKeySequence const& keys)
{
    // A file dialog closed before leaves no window active.
    QApplication::setActiveWindow(window->window());
    // With no widget focused the keys go to the window itself, which is enough for a shortcut to
    // be found.
    QWidget* focused = QApplication::focusWidget();
    QTest::keySequence(focused != nullptr ? focused : window, keys);
}

} // namespace

class TestEditorActions : public QObject {
    Q_OBJECT
    // What the windows remember goes to a folder of the test's own.
    SettingsPlace settingsPlace;

private slots:
    void formattingReachesTheSavedDocument();
    void undoAndRedoTakeTheLastChangeWhereverItWas();
    void theCaseActionsRemoveAndMove();
    void thePreviewShowsTheCaseAsTheClientDoes();
    void aCopyGetsItsOwnIdAndIsOpened();
    void aDeletedSectionLeavesItsPictures();
    void theDialogsOpenAFolderOrASettingsFile();
};

void TestEditorActions::formattingReachesTheSavedDocument()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    QTextEdit* edit = documentEdit(window, "questionEditor");
    // press() sends to the focused widget, so the editor needs the focus for the three shortcuts
    // to act on its selection.
    edit->setFocus();
    edit->selectAll();
    press(window, QKeySequence(Qt::CTRL | Qt::Key_B));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_I));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_U));
    // Drops the selection as well as moving the cursor; with the text still selected, Return would
    // replace it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    // The new paragraph carries on the bold, italic and underline of the one before. Each action
    // is a toggle, so triggering it here switches the format off for what follows.
    Drive::trigger(window, "boldAction");
    Drive::trigger(window, "italicAction");
    Drive::trigger(window, "underlineAction");
    Drive::trigger(window, "heading1Action");
    typeText(edit, QStringLiteral("Глава"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A second-level heading is set on the empty paragraph and taken back at once: "пункт" must
    // come out with level 0, which shows that paragraphAction clears a heading.
    Drive::trigger(window, "heading2Action");
    Drive::trigger(window, "paragraphAction");
    Drive::trigger(window, "bulletListAction");
    typeText(edit, QStringLiteral("пункт"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Return inside a list starts another item, so the bullets are switched off before numbering
    // starts.
    Drive::trigger(window, "bulletListAction");
    Drive::trigger(window, "numberedListAction");
    typeText(edit, QStringLiteral("номер"));
    Drive::trigger(window, "saveAction");

    // The saved file is parsed afresh, so the comparison covers what was written to the disk and
    // not what the editor holds in memory.
    QTextDocument saved;
    saved.setHtml(readHTML(QDir(fixture.place.sectionsPath()), QStringLiteral("Раздел Кейс1 Вопрос.html")));
    QStringList blocks;
    for (QTextBlock block = saved.begin(); block.isValid(); block = block.next()) {
        // Only the first fragment of a block is read, which is enough here as each line was typed
        // in a single format.
        QTextCharFormat const f = block.begin().fragment().charFormat();
        // "-" stands for no list and "1." for decimal numbering; any other list style counts as
        // bullets.
        QString const list = block.textList() == nullptr                         ? QStringLiteral("-")
            : block.textList()->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("1.")
                                                                                 : QStringLiteral("•");
        // One line of text for each block: its words, heading level, list mark and three flags. A
        // bold, italic and underlined "Вопрос" outside any list gives "Вопрос h0 - b1i1u1".
        blocks << QStringLiteral("%1 h%2 %3 b%4i%5u%6")
                      .arg(block.text())
                      .arg(block.blockFormat().headingLevel())
                      .arg(list)
                      .arg(f.fontWeight() >= QFont::Bold)
                      .arg(f.fontItalic())
                      .arg(f.fontUnderline());
    }
    // Exactly four blocks, so an empty paragraph left over would fail too. "Глава" is bold
    // although bold was switched off before it: that weight comes with the heading.
    QCOMPARE(blocks,
        QStringList({ QStringLiteral("Вопрос h0 - b1i1u1"), QStringLiteral("Глава h1 - b1i0u0"),
            QStringLiteral("пункт h0 • b0i0u0"), QStringLiteral("номер h0 1. b0i0u0") }));
}

// The answer was typed last, while the question's tab was shown: the answer is undone first, and
// its tab comes forward.
void TestEditorActions::undoAndRedoTakeTheLastChangeWhereverItWas()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    QTextEdit* question = documentEdit(window, "questionEditor");
    QTextEdit* answer = documentEdit(window, "answerEditor");
    auto* tabs = Drive::child<QTabWidget>(window, "documentTabs");
    // The precondition of the test: typing into the answer did not bring its tab forward.
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("questionEditor"));
    // One undo takes back the whole typed word, so "Ответ" goes in a single step and the question
    // keeps its text.
    Drive::trigger(window, "undoAction");
    QCOMPARE(answer->toPlainText(), QString());
    QCOMPARE(question->toPlainText(), QStringLiteral("Вопрос"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("answerEditor"));
    question->setFocus();
    // The second undo, now by shortcut, reaches the older change and brings the question's tab
    // back.
    press(window, QKeySequence(QKeySequence::Undo));
    QCOMPARE(question->toPlainText(), QString());
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("questionEditor"));
    // Redo runs in the opposite order to undo: the question, undone last, comes back first.
    Drive::trigger(window, "redoAction");
    QCOMPARE(question->toPlainText(), QStringLiteral("Вопрос"));
    // The redo before this one was in the question, yet this one has to restore the answer, so the
    // shortcut follows the order of changes across both documents.
    press(window, QKeySequence(QKeySequence::Redo));
    QCOMPARE(answer->toPlainText(), QStringLiteral("Ответ"));
}

void TestEditorActions::theCaseActionsRemoveAndMove()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    // The new case is put after "Кейс" and becomes the current one, so renaming and moving act on
    // it without selecting it first.
    Drive::trigger(window, "addCaseAction");
    Drive::retype(window, "caseNameEdit", QStringLiteral("Второй"));
    Drive::trigger(window, "moveUpAction");
    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Второй"), QStringLiteral("Кейс") }));
    Drive::trigger(window, "moveDownAction");
    QCOMPARE(Drive::caseNames(window), QStringList({ QStringLiteral("Кейс"), QStringLiteral("Второй") }));
    // The answer is given before the trigger, because the trigger does not return until the
    // question has been answered. No must leave both cases in place.
    fixture.answerer.answer(QMessageBox::No);
    Drive::trigger(window, "removeCaseAction");
    QCOMPARE(Drive::caseNames(window).size(), 2);
    fixture.answerer.answer(QMessageBox::Yes);
    Drive::trigger(window, "removeCaseAction");
    QCOMPARE(Drive::caseNames(window), QStringList(QStringLiteral("Кейс")));
    // Box 0 is the question that was declined. Its text has to name the case, and say that the
    // files go only when the section is saved.
    QCOMPARE(fixture.answerer.boxes().at(0).text,
        QStringLiteral(
            "Удалить кейс «Второй» вместе с его вопросом и ответом наставника? Файлы будут удалены при "
            "сохранении раздела."));
}

void TestEditorActions::thePreviewShowsTheCaseAsTheClientDoes()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    CaseImage placement;
    // Bottom and Right are checked below as two separate facts: the picture is the last block of
    // the answer, and that block is aligned to the right.
    placement.vertAlign = Bottom;
    placement.horAlign = Right;
    Drive::choosePicture(fixture.answerer, window, "answerEditor",
        fixture.place.picture(QStringLiteral("p.png"), 30, 20), placement);
    press(window, QKeySequence(Qt::Key_F5));
    auto* preview = window->findChild<QDialog*>(QStringLiteral("PreviewDialog"));
    QVERIFY(preview != nullptr && preview->isVisible());
    QCOMPARE(Drive::child<QLabel>(preview, "questionTitleLabel")->text(), QStringLiteral("Кейс \"Кейс\""));
    QCOMPARE(Drive::child<QLabel>(preview, "answerTitleLabel")->text(),
        QStringLiteral("Кейс \"Кейс\". Ответ наставника"));
    QTextDocument* question = Drive::child<QTextBrowser>(preview, "questionBrowser")->document();
    // Trimmed, so that blank space around the text in the browser does not count; only the words
    // have to match.
    QCOMPARE(question->toPlainText().trimmed(), QStringLiteral("Вопрос"));
    QTextDocument* answer = Drive::child<QTextBrowser>(preview, "answerBrowser")->document();
    QTextBlock const last = answer->lastBlock();
    QVERIFY(last.begin().fragment().charFormat().isImageFormat());
    // The alignment can hold vertical flags too, so only its horizontal part is compared.
    QCOMPARE(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(answer->begin().text(), QStringLiteral("Ответ"));
}

void TestEditorActions::aCopyGetsItsOwnIdAndIsOpened()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    // The folder has to exist before the save dialog is answered with a file inside it.
    QVERIFY(QDir().mkpath(fixture.place.sectionPath(QStringLiteral("Копия"))));
    QString const copyPath = fixture.place.sectionPath(QStringLiteral("Копия/Копия.kvs"));
    Drive::answerFileDialog(fixture.answerer, copyPath);
    Drive::trigger(window, "saveAsAction");
    // Nothing pending means that the dialog really appeared and took the answer.
    QCOMPARE(fixture.answerer.pending(), 0);
    QList<Section> const sections = Section::findAll(fixture.place.sectionsPath());
    // The copy lies in a subfolder, so findAll() has to look below the top folder as well. The
    // original has to be on the disk too, though the test triggers no plain save.
    QCOMPARE(sections.size(), 2);
    QVERIFY(sections.at(0).id != sections.at(1).id);
    // The case's documents have to be copied next to the new section file under their old names.
    QVERIFY(QFile::exists(fixture.place.sectionPath(QStringLiteral("Копия/Раздел Кейс1 Вопрос.html"))));
    // The window now works on the copy, and has nothing unsaved.
    QCOMPARE(Drive::child<QLabel>(window, "fileLabel")->text(), QDir::toNativeSeparators(copyPath));
    QVERIFY(!window->isWindowModified());
}

void TestEditorActions::aDeletedSectionLeavesItsPictures()
{
    OneCase fixture;
    QWidget* window = &fixture.window;
    Drive::choosePicture(fixture.answerer, window, "questionEditor",
        fixture.place.picture(QStringLiteral("p.png"), 10, 10), CaseImage());
    // Saved first, so that the section's file and its documents are on the disk for the deletion
    // to remove.
    Drive::trigger(window, "saveAction");
    fixture.answerer.answer(QMessageBox::Yes);
    Drive::trigger(window, "deleteSectionAction");
    // The last box is taken, so a box raised by an earlier step would not be mistaken for this
    // one.
    QCOMPARE(fixture.answerer.boxes().last().title, QStringLiteral("Удаление раздела"));
    // The section file and the documents are gone and only the picture remains. Subfolders are not
    // listed by this filter.
    QCOMPARE(QDir(fixture.place.sectionsPath()).entryList(QDir::Files), QStringList(QStringLiteral("p.png")));
    QCOMPARE(listTexts(window, "sectionList"), QStringList());
    QVERIFY(!Drive::child<QWidget>(window, "sectionPanel")->isEnabled());
}

void TestEditorActions::theDialogsOpenAFolderOrASettingsFile()
{
    // OneCase is not used here: the window has to start with no folder open, so that the dialogs
    // are what opens one.
    EditorPlace place;
    QVERIFY(writeFile(place.path(QStringLiteral("Settings.json")), R"({ "sectionsPath": "sections" })"));
    ModalAnswerer answerer;
    EditorWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Drive::answerFileDialog(answerer, place.path(QStringLiteral("Settings.json")));
    Drive::trigger(&window, "openSettingsAction");
    QCOMPARE(answerer.pending(), 0);
    // The settings file holds the relative path "sections"; the window has to report the absolute
    // folder it leads to.
    QCOMPARE(window.sectionsFolder(), QDir(place.sectionsPath()).absolutePath());

    QVERIFY(QDir().mkpath(place.path(QStringLiteral("другие"))));
    answerer.handleDialog([&place](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog != nullptr);
        fileDialog->setDirectory(place.path(QStringLiteral("другие")));
        // QFileDialog::accept() is protected, so it is called through QDialog, where it is public;
        // being virtual, it still runs the file dialog's own version. With no name chosen, the
        // directory set above is the result.
        static_cast<QDialog*>(fileDialog)->accept();
    });
    press(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(window.sectionsFolder(), QDir(place.path(QStringLiteral("другие"))).absolutePath());
    // No section was opened, so there are no changes to ask about and no answer is made ready.
    Drive::trigger(&window, "quitAction");
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestEditorActions)
#include "tst_editoractions.moc"
