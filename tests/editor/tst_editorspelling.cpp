// Spell checking in the editor's case documents, through the same checker as the client's
// answers: misspelt words are underlined, the context menu corrects them or takes them into the
// organiser's own words, which the editor remembers.

#include "documenteditor.h"
#include "editorfixture.h"
#include "editormemory.h"
#include "editorwindow.h"
#include "richtextedit.h"
#include "settingsplace.h"
#include "spellchecker.h"
#include "testdictionary.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList const words { QStringLiteral("поговорю"), QStringLiteral("с"), QStringLiteral("учеником") };

RichTextEdit* documentEdit(QWidget* window, char const* documentEditor)
{
    return Drive::child<RichTextEdit>(Drive::child<DocumentEditor>(window, documentEditor), "textEdit");
}

// The context menu the editor shows for the word at `position` of its text.
QMenu* openMenuAt(QTextEdit* edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    QPoint const point = edit->cursorRect(cursor).center() + QPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* actionNamed(QMenu* menu, QString const& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A window with a new section of one case whose question holds "поговорю с учениом".
struct MisspeltQuestion {
    MisspeltQuestion()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openSectionsFolder(place.sectionsPath()));
        QVERIFY(window.newSection(place.sectionPath(QStringLiteral("Раздел.kvs"))));
        Drive::trigger(&window, "addCaseAction");
        Drive::typeDocument(&window, "questionEditor", QStringLiteral("поговорю с учениом"));
    }
    ~MisspeltQuestion()
    {
        answerer.answer(QMessageBox::Discard);
        window.close();
    }
    EditorPlace place;
    ModalAnswerer answerer;
    EditorWindow window;
};

} // namespace

class TestEditorSpelling : public QObject {
    Q_OBJECT
    SettingsPlace settingsPlace;
    QTemporaryDir dictionary;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void misspeltWordsOfEveryDocumentAreUnderlined();
    void aSuggestionReplacesTheWordAsOneUndoStep();
    void anAddedWordIsRightFromThenOnAndRemembered();
};

void TestEditorSpelling::initTestCase()
{
    QVERIFY(writeDictionary(dictionary.path(), "KOI8-R", words));
    SpellChecker::setDictionaryFolderForTests(dictionary.path());
    QVERIFY(SpellChecker::shared() != nullptr);
}

void TestEditorSpelling::cleanupTestCase()
{
    SpellChecker::setDictionaryFolderForTests(QString());
}

void TestEditorSpelling::misspeltWordsOfEveryDocumentAreUnderlined()
{
    MisspeltQuestion fixture;
    QWidget* window = &fixture.window;
    QCOMPARE(documentEdit(window, "questionEditor")->misspeltWords(), QStringList(QStringLiteral("учениом")));
    Drive::typeDocument(window, "answerEditor", QStringLiteral("поговорю с родитилями"));
    QCOMPARE(
        documentEdit(window, "answerEditor")->misspeltWords(), QStringList(QStringLiteral("родитилями")));
    Drive::typeDocument(window, "totalEditor", QStringLiteral("итоги"));
    QCOMPARE(documentEdit(window, "totalEditor")->misspeltWords(), QStringList(QStringLiteral("итоги")));
    // Another case's documents are checked when they are shown.
    Drive::trigger(window, "addCaseAction");
    Drive::typeDocument(window, "questionEditor", QStringLiteral("с учеником"));
    QCOMPARE(documentEdit(window, "questionEditor")->misspeltWords(), QStringList());
    Drive::selectCase(window, 0);
    // The marks are made anew once the event loop runs, as the highlighter does for a document.
    QTRY_COMPARE(
        documentEdit(window, "questionEditor")->misspeltWords(), QStringList(QStringLiteral("учениом")));
}

void TestEditorSpelling::aSuggestionReplacesTheWordAsOneUndoStep()
{
    MisspeltQuestion fixture;
    QWidget* window = &fixture.window;
    RichTextEdit* edit = documentEdit(window, "questionEditor");
    QMenu* const menu = openMenuAt(edit, 13);
    QVERIFY(menu != nullptr);
    QAction* const suggestion = actionNamed(menu, QStringLiteral("учеником"));
    QVERIFY(suggestion != nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Добавить в словарь")) != nullptr);
    // The window's undo takes every change of the section: the menu has none of its own.
    QVERIFY(actionNamed(menu, QStringLiteral("&Undo\tCtrl+Z")) == nullptr);
    suggestion->trigger();
    menu->close();

    QCOMPARE(edit->toPlainText(), QStringLiteral("поговорю с учеником"));
    QCOMPARE(edit->misspeltWords(), QStringList());
    Drive::trigger(window, "undoAction");
    QCOMPARE(edit->toPlainText(), QStringLiteral("поговорю с учениом"));
}

void TestEditorSpelling::anAddedWordIsRightFromThenOnAndRemembered()
{
    {
        MisspeltQuestion fixture;
        RichTextEdit* edit = documentEdit(&fixture.window, "questionEditor");
        QMenu* const menu = openMenuAt(edit, 13);
        QVERIFY(menu != nullptr);
        QAction* const add = actionNamed(menu, QStringLiteral("Добавить в словарь"));
        QVERIFY(add != nullptr);
        add->trigger();
        menu->close();
        QCOMPARE(edit->misspeltWords(), QStringList());
        QCOMPARE(EditorMemory::personalWords(), QStringList(QStringLiteral("учениом")));
    }
    // A new run: the checker is loaded afresh and takes the remembered word.
    SpellChecker::setDictionaryFolderForTests(dictionary.path());
    MisspeltQuestion again;
    QCOMPARE(
        documentEdit(&again.window, "questionEditor")->toPlainText(), QStringLiteral("поговорю с учениом"));
    QCOMPARE(documentEdit(&again.window, "questionEditor")->misspeltWords(), QStringList());
}

QTEST_MAIN(TestEditorSpelling)
#include "tst_editorspelling.moc"
