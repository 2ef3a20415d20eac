/*
 * Drives the answer editor of a question page as a learner would and checks which words carry the
 * spelling underline, what the context menu offers for them, and where an added word is kept. Each
 * test gets a fresh learner folder, global settings and preferences from init(), then opens one
 * page through openPage(). The helpers read the underlines out of the text layout and open the
 * menu with a synthetic event. Marking may lag behind a change of text, so the underlines are
 * compared with retrying macros rather than once.
 */
#include "answerspelling.h"
#include "questionpage.h"
#include "userpreferences.h"

#include "fixtures.h"
#include "jsonfile.h"
#include "settings.h"
#include "solution.h"
#include "testfiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

namespace {

// The same name is given to the learner folder and to preferencesPath(), so that the tests look at
// the preferences of the user who is logged in.
QString const learner = QStringLiteral("Иванов Иван");

// The words the editor shows with the spelling underline, in order.
QStringList markedWords(QTextEdit* edit)
{
    // The underlines are taken from the layout's additional formats, not from the character
    // formats of the document, so formatting that belongs to the answer itself is not counted. A
    // range starts relative to its block, which is why it is cut out of block.text().
    QStringList words;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        for (QTextLayout::FormatRange const& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

// Depends on the global settings, so it gives the right path only after init() has replaced them.
QString preferencesPath(QString const& userName)
{
    return QDir(settings().localDataPath())
        .absoluteFilePath(userName + QLatin1Char('/') + UserPreferences::fileName);
}

// The context menu the editor shows for the word at `position` in its text.
QMenu* openMenuAt(QTextEdit* edit, int position)
{
    // A cursor stands between two characters. The rectangle at that place is in viewport
    // coordinates, and two pixels to the right lie inside the character that follows, so position
    // 12 hits the character with index 12.
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    QPoint const point = edit->cursorRect(cursor).center() + QPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &event);
    // The menu is still open when this returns, so the caller has to close it. The result is null
    // when no popup came up or when the popup is not a menu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Compares the whole text. A submenu is found as well, through the action that stands for it in
// the menu.
QAction* actionNamed(QMenu* menu, QString const& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestSpelling : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksMisspeltWordsOnly_data();
    void marksMisspeltWordsOnly();
    void menuOffersSuggestionsThatReplaceTheWord();
    void addedWordIsNoLongerMarkedAndKeptForTheUser();
    void wordsOfTheUsersListAreNotMarked();
    void enteredAnswerIsNoLongerChecked();
    void underliningWritesNoDraft();

private:
    QTextEdit* openPage();

    // The raw pointers are owned by the test object: init() creates both and cleanup() deletes
    // them and sets them to null.
    LearnerFolder* m_work = nullptr;
    SectionFixture* m_fixture = nullptr;
    std::unique_ptr<QuestionPage> m_page;
};

void TestSpelling::init()
{
    // Without a dictionary no word would be marked, so every test is skipped instead of failing.
    if (!AnswerSpelling::isAvailable())
        QSKIP("no Russian dictionary for the spell checker (packages sonnet-plugins and hunspell-ru)");
    SolutionRegistry::resetForTests();
    m_work = new LearnerFolder(learner);
    // The settings are replaced before the preferences are loaded, because the path of the
    // preferences comes from the settings.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    loadUserPreferences();
    m_fixture
        = new SectionFixture(m_work->filePath(QStringLiteral("sections/first")), QStringLiteral("Первый"));
    m_fixture->addCase(QStringLiteral("Урок"));
}

void TestSpelling::cleanup()
{
    // Teardown runs from the user to the used: the page first, then the section it shows, and last
    // the folder that holds the section's files.
    m_page.reset();
    delete m_fixture;
    m_fixture = nullptr;
    // The preferences are global, so a word added in one test would otherwise stay accepted in the
    // next.
    userPreferences() = UserPreferences();
    delete m_work;
    m_work = nullptr;
    SolutionRegistry::resetForTests();
}

QTextEdit* TestSpelling::openPage()
{
    m_page.reset(new QuestionPage);
    m_page->resize(700, 500);
    m_page->show();
    // Waiting for the window gives the editor a real geometry, which openMenuAt() needs to turn a
    // text position into a point. Callers check for null before they go on.
    if (!m_page->setCase(m_fixture->section, m_fixture->section.cases.first())
        || !QTest::qWaitForWindowExposed(m_page.get()))
        return nullptr;
    // The editor belongs to m_page and is valid until cleanup() or another openPage().
    return m_page->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
}

void TestSpelling::marksMisspeltWordsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("correct Russian is not marked")
        << "Я бы спокойно поговорил с учеником после урока." << QStringList();
    QTest::newRow("a misspelt word is marked")
        << "Я бы поговорил с учиником." << QStringList { QStringLiteral("учиником") };
    // The line break makes two text blocks. markedWords() walks them in order, so the word of the
    // first line comes first in the expected list.
    QTest::newRow("each misspelt word of several lines is marked")
        << "Роддители пришли в школу.\nКлассный руководитель позвонил им вчира."
        << QStringList { QStringLiteral("Роддители"), QStringLiteral("вчира") };
    QTest::newRow("numbers and hyphenated words are not marked")
        << "В 2023 году кто-то из 7-го класса опоздал." << QStringList();
}

void TestSpelling::marksMisspeltWordsOnly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, marked);
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(text);
    // The checker may take a turn of the event loop to mark.
    QTest::qWait(50);
    // An empty expected list would match at once, before anything was checked. The fixed wait
    // above gives a wrong underline time to appear in those rows.
    QTRY_COMPARE(markedWords(edit), marked);
    QVERIFY(!m_page->isAnswered());
}

void TestSpelling::menuOffersSuggestionsThatReplaceTheWord()
{
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });

    // The misspelt word starts at index 11, after eight letters, a space, one letter and a space,
    // so 12 lies within it.
    QMenu* const menu = openMenuAt(edit, 12);
    QVERIFY(menu != nullptr);
    QAction* const suggestion = actionNamed(menu, QStringLiteral("учеником"));
    QVERIFY2(suggestion != nullptr, "the right spelling is among the suggestions");
    QVERIFY(actionNamed(menu, QStringLiteral("Добавить в словарь")) != nullptr);
    QVERIFY2(
        actionNamed(menu, QStringLiteral("Размер текста")) != nullptr, "the text size is in the menu too");
    // The suggestions come first, before the editor's own entries.
    QCOMPARE(menu->actions().indexOf(suggestion)
            < menu->actions().indexOf(actionNamed(menu, QStringLiteral("Добавить в словарь"))),
        true);
    suggestion->trigger();
    menu->close();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Поговорю с учеником"));
    QTRY_COMPARE(markedWords(edit), QStringList());
    // Taking a suggestion changes the answer and counts as an edit, unlike adding a word to the
    // dictionary.
    QVERIFY(m_page->isModified());

    // A correct word offers no spelling entries.
    QMenu* const plain = openMenuAt(edit, 12);
    QVERIFY(plain != nullptr);
    QVERIFY(actionNamed(plain, QStringLiteral("Добавить в словарь")) == nullptr);
    QVERIFY(actionNamed(plain, QStringLiteral("Размер текста")) != nullptr);
    plain->close();
}

void TestSpelling::addedWordIsNoLongerMarkedAndKeptForTheUser()
{
    QString const word = QStringLiteral("Праксельщина");
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Это ") + word);
    QTRY_COMPARE(markedWords(edit), QStringList { word });

    // The word starts at index 4, after three letters and a space, so 6 lies within it.
    QMenu* const menu = openMenuAt(edit, 6);
    QVERIFY(menu != nullptr);
    QAction* const add = actionNamed(menu, QStringLiteral("Добавить в словарь"));
    QVERIFY(add != nullptr);
    add->trigger();
    menu->close();
    QTRY_COMPARE(markedWords(edit), QStringList());
    QCOMPARE(edit->toPlainText(), QStringLiteral("Это ") + word);

    QJsonObject stored;
    // Read without retrying: the word has to be on disk by the time its underline is gone.
    QVERIFY(readJSON(preferencesPath(learner), stored));
    QCOMPARE(stored.value(QStringLiteral("personalWords")).toArray().toVariantList(), QVariantList { word });
    QVERIFY(!QFile::exists(preferencesPath(QStringLiteral("Петрова Анна"))));
    // Clearing the preferences in memory makes sure that an empty list for the second user comes
    // from loading, not from a leftover.
    userPreferences() = UserPreferences();
    SolutionRegistry::setCurrentUser(QStringLiteral("Петрова Анна"));
    loadUserPreferences();
    QCOMPARE(userPreferences().personalWords, QStringList());
}

void TestSpelling::wordsOfTheUsersListAreNotMarked()
{
    // The number is no string and the last entry is two words. Both are dropped on loading, and
    // the valid entry beside them is kept.
    QVERIFY(writeFile(preferencesPath(learner), R"({"personalWords": ["Квазиучебник", 7, "два слова"]})"));
    loadUserPreferences();
    QCOMPARE(userPreferences().personalWords, QStringList { QStringLiteral("Квазиучебник") });
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    // The second, unlisted word has to stay marked. This shows that the checker ran and that the
    // first word was spared because of the list.
    edit->setPlainText(QStringLiteral("Квазиучебник и Квазиучитель"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("Квазиучитель") });
}

void TestSpelling::enteredAnswerIsNoLongerChecked()
{
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });
    QTest::mouseClick(m_page->findChild<QPushButton*>(QStringLiteral("enterButton")), Qt::LeftButton);
    QVERIFY(m_page->isAnswered());
    // The text stays in the editor after it is entered; its underline has to go.
    QTRY_COMPARE(markedWords(edit), QStringList());
    QMenu* const menu = openMenuAt(edit, 12);
    QVERIFY(menu != nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("учеником")) == nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Добавить в словарь")) == nullptr);
    menu->close();
}

// Marking words anew redraws the text without changing it: no draft may follow from that.
void TestSpelling::underliningWritesNoDraft()
{
    Case const c = m_fixture->section.cases.first();
    // Stored before the page opens, so the text arrives as a saved answer and not as an edit.
    QVERIFY(storeLocalAnswer(m_fixture->section, c, htmlDocument(QStringLiteral("Поговорю с учиником")), 1));
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });
    auto* draftState = m_page->findChild<QLabel*>(QStringLiteral("draftStateLabel"));
    QVERIFY(draftState != nullptr);
    QMenu* const menu = openMenuAt(edit, 12);
    QVERIFY(menu != nullptr);
    QAction* const add = actionNamed(menu, QStringLiteral("Добавить в словарь"));
    QVERIFY(add != nullptr);
    add->trigger();
    menu->close();
    QTRY_COMPARE(markedWords(edit), QStringList());
    // Longer than the pause after which typed text is kept as a draft.
    QTest::qWait(2500);
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents.
    QVERIFY(draftState->isHidden());
    QVERIFY(!m_page->isModified());

    // Typing still does.
    QTextCursor cursor(edit->document());
    // The counterpart to the silence above: a typed full stop brings the label up, so the label
    // does react to real edits.
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    QTest::keyClick(edit, Qt::Key_Period);
    QTRY_VERIFY_WITH_TIMEOUT(!draftState->isHidden(), 5000);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
