/*
 * Checks the spelling help of an answer editor from both ends: through a real QuestionPage, by
 * reading underlines and using the context menu, and directly on SpellChecker and spellingWords. A
 * page test follows one path: init builds a learner's folder and a section with one case, openPage
 * shows it, the test sets a text, waits for the marks and then opens the menu at a position in
 * that text. The settings, the user preferences, the current user and the dictionary folder are
 * shared by the whole process, so cleanup resets what a test changed. A test that needs its own
 * dictionary, stored words or stored answer has to set these up before it opens the page.
 */
#include "answerspelling.h"
#include "questionpage.h"
#include "spellchecker.h"
#include "spellingwords.h"
#include "userpreferences.h"

#include "fixtures.h"
#include "jsonfile.h"
#include "settings.h"
#include "solution.h"
#include "testdictionary.h"
#include "testfiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

namespace {

QString const learner = QStringLiteral("Иванов Иван");

// The words the editor shows with the spelling underline, in order.
QStringList markedWords(QTextEdit* edit)
{
    QStringList words;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        for (QTextLayout::FormatRange const& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

// The file lies in a folder named after the user, so two learners never share a list. The path
// depends on settings(), so it is right only once init has put the test's settings in place.
QString preferencesPath(QString const& userName)
{
    return QDir(settings().localDataPath())
        .absoluteFilePath(userName + QLatin1Char('/') + UserPreferences::fileName);
}

// The context menu the editor shows for the word at `position` in its text.
QMenu* openMenuAt(QTextEdit* edit, int position)
{
    // A cursor of its own finds the place, so the editor's own cursor and selection stay as they
    // were.
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    // The rectangle lies at the left edge of the character after `position`; two pixels to the
    // right put the point on that character. It is in viewport coordinates, which is why the event
    // goes to the viewport and not to the editor.
    QPoint const point = edit->cursorRect(cursor).center() + QPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    // sendEvent returns only when the event has been handled, so the menu must be one that opens
    // without waiting for a choice. The result is null if no popup is open or the popup is no
    // QMenu, and callers check for that before they use it.
    QApplication::sendEvent(edit->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Looks at the top level of the menu only and compares the whole text; null means that there is no
// such entry, which several tests expect.
QAction* actionNamed(QMenu* menu, QString const& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The word list for the tests that write a KOI8-R dictionary. It holds each word of "Поговорю с
// учеником", so that only a planted mistake gets marked there. One word is written with ё and one
// with е where ё could stand, and "кто" and "то" are listed apart so that "кто-то" has to be
// accepted by its parts.
QStringList const koi8Words { QStringLiteral("поговорю"), QStringLiteral("с"), QStringLiteral("учеником"),
    QStringLiteral("ёж"), QStringLiteral("елка"), QStringLiteral("кто"), QStringLiteral("то") };

// Every message sent to Qt's log while it lives.
class LogCapture {
public:
    // The handler that was installed before is kept and put back by the destructor. Until then
    // messages are only recorded and not passed on to it.
    LogCapture() { previous = qInstallMessageHandler(record); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // A copy would put the previous handler back a second time, perhaps while the first object is
    // still meant to record.
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    // Static because Qt's message handler is a plain function without an object to write to. The
    // list is not emptied between captures, so a second LogCapture in the same run would still see
    // the lines of the first.
    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, QMessageLogContext const&, QString const& message) { lines() << message; }

    QtMessageHandler previous;
};

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each data row, and a slot
// ending in _data supplies the rows of the slot it is named after. Helpers therefore stand in the
// plain private section, where they are not taken for tests.
class TestSpelling : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksMisspeltWordsOnly_data();
    void marksMisspeltWordsOnly();
    void menuOffersSuggestionsThatReplaceTheWord();
    void menuTakesTheWholeHyphenatedWord();
    void addedWordIsNoLongerMarkedAndKeptForTheUser();
    void wordsOfTheUsersListAreNotMarked();
    void wordsOfAnotherUserAreMarked();
    void fullDictionaryIsShownAndTakesNoWord();
    void enteredAnswerIsNoLongerChecked();
    void underliningWritesNoDraft();
    void withoutDictionaryNothingIsMarkedAndTheMenuHasNoSpelling();

    void wordsToCheck_data();
    void wordsToCheck();
    void dictionaryInItsOwnEncoding_data();
    void dictionaryInItsOwnEncoding();
    void suggestionsComeBackFromTheDictionarysEncoding();
    void personalWordsFollowTheUser();
    void dictionaryIsTakenFromTheFirstFolderThatHoldsIt_data();
    void dictionaryIsTakenFromTheFirstFolderThatHoldsIt();
    void dictionaryIsLookedForBesideTheProgramFirst();

private:
    QTextEdit* openPage();
    // The page's checker takes its dictionary from `folder` until the test ends.
    void useDictionaryIn(QString const& folder);

    // Set by useDictionaryIn and cleared by cleanup, which restores the usual dictionary folder
    // only if this is true.
    bool m_ownDictionary = false;

    // Both objects are owned here: init creates them and cleanup deletes them and sets the
    // pointers back to null. The fixture lives in a folder inside m_work, so it is created after
    // it and deleted before it.
    LearnerFolder* m_work = nullptr;
    SectionFixture* m_fixture = nullptr;
    std::unique_ptr<QuestionPage> m_page;
};

void TestSpelling::init()
{
    // The skip comes before anything is created, so the pointers are still null and deleting them
    // would do nothing.
    if (!AnswerSpelling::isAvailable())
        QSKIP("no Russian dictionary for the spell checker (package hunspell-ru, or ru_RU.aff and ru_RU.dic "
              "in \"dictionaries\" beside the test)");
    SolutionRegistry::resetForTests();
    m_work = new LearnerFolder(learner);
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    // Has to follow the new settings, since the place of the preferences file is derived from
    // them.
    loadUserPreferences();
    m_fixture
        = new SectionFixture(m_work->filePath(QStringLiteral("sections/first")), QStringLiteral("Первый"));
    m_fixture->addCase(QStringLiteral("Урок"));
}

void TestSpelling::cleanup()
{
    // The page goes first, because it shows a case of the fixture's section and uses the
    // dictionary and preferences that are reset below.
    m_page.reset();
    if (m_ownDictionary)
        SpellChecker::setDictionaryFolderForTests(QString());
    m_ownDictionary = false;
    delete m_fixture;
    m_fixture = nullptr;
    // The word list is held in memory for the whole process; without this reset the words added by
    // one test would count as correct in the next.
    userPreferences() = UserPreferences();
    delete m_work;
    m_work = nullptr;
    SolutionRegistry::resetForTests();
}

// Returns null if the case can't be set, the window doesn't appear or the editor isn't found; the
// caller has to check, as QVERIFY can only be used in a function that returns nothing. The editor
// belongs to the page, so the pointer dies with the next openPage or m_page.reset().
QTextEdit* TestSpelling::openPage()
{
    // The new page is built before the old one is destroyed. A test that wants the old page gone
    // first resets m_page itself.
    m_page.reset(new QuestionPage);
    m_page->resize(700, 500);
    m_page->show();
    // The window must really be on screen, since openMenuAt works with the laid-out positions of
    // the text.
    if (!m_page->setCase(m_fixture->section, m_fixture->section.cases.first())
        || !QTest::qWaitForWindowExposed(m_page.get()))
        return nullptr;
    return m_page->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
}

void TestSpelling::useDictionaryIn(QString const& folder)
{
    SpellChecker::setDictionaryFolderForTests(folder);
    m_ownDictionary = true;
}

void TestSpelling::marksMisspeltWordsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marked");
    // Plain literals go into the QString column as UTF-8. Each row gives its values in the order
    // of the columns, and an empty list means that no mark may appear.
    QTest::newRow("correct Russian is not marked")
        << "Я бы спокойно поговорил с учеником после урока." << QStringList();
    QTest::newRow("a misspelt word is marked")
        << "Я бы поговорил с учиником." << QStringList { QStringLiteral("учиником") };
    QTest::newRow("each misspelt word of several lines is marked")
        << "Роддители пришли в школу.\nКлассный руководитель позвонил им вчира."
        << QStringList { QStringLiteral("Роддители"), QStringLiteral("вчира") };
    // "7-го" contains a digit, so the whole hyphenated word is passed over, while "кто-то" is
    // checked and found correct.
    QTest::newRow("numbers and hyphenated words are not marked")
        << "В 2023 году кто-то из 7-го класса опоздал." << QStringList();
    QTest::newRow("a misspelt part marks the whole hyphenated word")
        << "Заказали в интернет-магазинне." << QStringList { QStringLiteral("интернет-магазинне") };
    // The dash stands between spaces and joins nothing: "учитиля" is marked alone, without its
    // neighbours.
    QTest::newRow("a dash is no hyphen")
        << "Ученики — молодцы, а учитиля — тоже." << QStringList { QStringLiteral("учитиля") };
    QTest::newRow("words with digits are not marked")
        << "Сидит на 1-й парте, печатает на 3D-принтере к 12:30." << QStringList();
    QTest::newRow("Latin words and Roman numerals are not marked")
        << "Показал в PowerPoint слайды о XXI веке." << QStringList();
    QTest::newRow("a word that mixes Latin and Cyrillic letters is marked")
        << QStringLiteral("Пришла м\u0061ма.") << QStringList { QStringLiteral("м\u0061ма") };
    QTest::newRow("е written for ё is not marked") << "Еще немного, и все пришли на елку." << QStringList();
    QTest::newRow("a stress mark does not make a word misspelt")
        << QStringLiteral("Поговорю с учени\u0301ком.") << QStringList();
    QTest::newRow("misspelt words in quotes and brackets are marked")
        << "Он сказал «вчира» (Роддители)."
        << QStringList { QStringLiteral("вчира"), QStringLiteral("Роддители") };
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
    // QTRY_COMPARE is content with the first match. Without the wait above, the rows that expect
    // no marks would pass before anything had been checked.
    QTRY_COMPARE(markedWords(edit), marked);
    QVERIFY(!m_page->isAnswered());
}

void TestSpelling::menuOffersSuggestionsThatReplaceTheWord()
{
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });

    // "Поговорю с " takes positions 0 to 10, so the misspelt word begins at 11 and position 12 is
    // inside it.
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
    // The text is compared at once, as trigger() runs the replacement directly; the marks below
    // get time to follow.
    QCOMPARE(edit->toPlainText(), QStringLiteral("Поговорю с учеником"));
    QTRY_COMPARE(markedWords(edit), QStringList());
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
    // Another answer editor of the run, as the next case's page has.
    QTextEdit other;
    new AnswerSpelling(&other);
    other.setPlainText(QStringLiteral("Снова ") + word);
    QTRY_COMPARE(markedWords(&other), QStringList { word });

    // The word starts at position 4, after "Это ", so 6 is inside it.
    QMenu* const menu = openMenuAt(edit, 6);
    QVERIFY(menu != nullptr);
    QAction* const add = actionNamed(menu, QStringLiteral("Добавить в словарь"));
    QVERIFY(add != nullptr);
    add->trigger();
    menu->close();
    QTRY_COMPARE(markedWords(edit), QStringList());
    // This editor's text was not touched: its mark can only go if the added word reaches every
    // open editor, not just the one whose menu was used.
    QTRY_COMPARE(markedWords(&other), QStringList());
    QCOMPARE(edit->toPlainText(), QStringLiteral("Это ") + word);

    QJsonObject stored;
    // The file is read back right after the click, so the word has to be saved when it is added
    // and not when the page closes or the learner leaves.
    QVERIFY(readJSON(preferencesPath(learner), stored));
    QCOMPARE(stored.value(QStringLiteral("personalWords")).toArray().toVariantList(), QVariantList { word });
    QVERIFY(!QFile::exists(preferencesPath(QStringLiteral("Петрова Анна"))));
    userPreferences() = UserPreferences();
    // loadUserPreferences is not told whose words to load, so the current user has to be changed
    // before the call. The other learner has no file and must end up with an empty list.
    SolutionRegistry::setCurrentUser(QStringLiteral("Петрова Анна"));
    loadUserPreferences();
    QCOMPARE(userPreferences().personalWords, QStringList());
}

void TestSpelling::wordsOfTheUsersListAreNotMarked()
{
    // The file is written after init has loaded the preferences, hence the second load. Of the
    // three entries the number and the one with a space must be dropped, and the valid one must
    // survive beside them.
    QVERIFY(writeFile(preferencesPath(learner), R"({"personalWords": ["Квазиучебник", 7, "два слова"]})"));
    loadUserPreferences();
    QCOMPARE(userPreferences().personalWords, QStringList { QStringLiteral("Квазиучебник") });
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    // The two made-up words differ only at the end, so a check that accepted similar words would
    // show here.
    edit->setPlainText(QStringLiteral("Квазиучебник и Квазиучитель"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("Квазиучитель") });
}

// The learner who logs in after another in the same run has their own words alone.
void TestSpelling::wordsOfAnotherUserAreMarked()
{
    QVERIFY(writeFile(preferencesPath(learner), R"({"personalWords": ["Квазиучебник"]})"));
    loadUserPreferences();
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Квазиучебник"));
    QTRY_COMPARE(markedWords(edit), QStringList());
    // The first learner's page is gone before the user changes, so the second page can't get its
    // marks from an editor that is still open.
    m_page.reset();

    SolutionRegistry::setCurrentUser(QStringLiteral("Петрова Анна"));
    loadUserPreferences();
    QTextEdit* const next = openPage();
    QVERIFY(next != nullptr);
    next->setPlainText(QStringLiteral("Квазиучебник"));
    QTRY_COMPARE(markedWords(next), QStringList { QStringLiteral("Квазиучебник") });
}

void TestSpelling::fullDictionaryIsShownAndTakesNoWord()
{
    QString const word = QStringLiteral("учиником");
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с ") + word);
    QTRY_COMPARE(markedWords(edit), QStringList { word });
    // Counting from the present size fills the list to exactly the limit. The words go straight
    // into the list after the page has opened, so the menu has to look at its size when it is
    // shown.
    for (int i = userPreferences().personalWords.size(); i < UserPreferences::maxPersonalWords; ++i)
        userPreferences().personalWords.append(QStringLiteral("слово%1").arg(i));

    QMenu* const menu = openMenuAt(edit, 14);
    QVERIFY(menu != nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Добавить в словарь")) == nullptr);
    // The number is spelled out in the expected text and not built from maxPersonalWords, so a new
    // limit means a change here too.
    QAction* const full = actionNamed(menu, QStringLiteral("Словарь заполнен (100000 слов)"));
    QVERIFY(full != nullptr);
    QVERIFY(!full->isEnabled());
    menu->close();
    QCOMPARE(markedWords(edit), QStringList { word });
    QVERIFY(!userPreferences().personalWords.contains(word));
}

void TestSpelling::enteredAnswerIsNoLongerChecked()
{
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });
    QTest::mouseClick(m_page->findChild<QPushButton*>(QStringLiteral("enterButton")), Qt::LeftButton);
    QVERIFY(m_page->isAnswered());
    QTRY_COMPARE(markedWords(edit), QStringList());
    // The mistake is still in the text, so the missing entries come from the answer having been
    // entered and not from a corrected word.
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
    // The answer is stored before the page opens, so that the text comes from loading. Setting it
    // in the editor would be a change by itself and would hide what this test looks for.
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
    // Adding the word makes the editor mark its text anew, which is the redraw that must not be
    // taken for typing.
    add->trigger();
    menu->close();
    QTRY_COMPARE(markedWords(edit), QStringList());
    // Longer than the pause after which typed text is kept as a draft.
    QTest::qWait(2500);
    QVERIFY(draftState->isHidden());
    QVERIFY(!m_page->isModified());

    // Typing still does.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    QTest::keyClick(edit, Qt::Key_Period);
    QTRY_VERIFY_WITH_TIMEOUT(!draftState->isHidden(), 5000);
}

// The menu takes the word as the marks do: a hyphenated word whole. Which corrections Hunspell
// finds depends on how long it may search (the sanitizers slow it down), so the first is taken,
// whichever it is: it replaces both parts.
void TestSpelling::menuTakesTheWholeHyphenatedWord()
{
    QString const word = QStringLiteral("интернет-магазинн");
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Это ") + word);
    QTRY_COMPARE(markedWords(edit), QStringList { word });
    // The first part takes positions 4 to 11 and the hyphen 12, so 16 is in the second part. A
    // menu that took only that part would replace or add "магазинн" alone.
    QMenu* const menu = openMenuAt(edit, 16);
    QVERIFY(menu != nullptr);
    // value(0) gives null for an empty menu, where at(0) would be an error.
    QAction* const first = menu->actions().value(0);
    QVERIFY(first != nullptr && first->isEnabled() && first->text() != QStringLiteral("Добавить в словарь"));
    // The text is copied before the trigger, so the comparison doesn't depend on the action
    // outliving the menu.
    QString const correction = first->text();
    first->trigger();
    menu->close();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Это ") + correction);

    edit->setPlainText(QStringLiteral("Это ") + word);
    QMenu* const again = openMenuAt(edit, 16);
    QVERIFY(again != nullptr);
    QAction* const add = actionNamed(again, QStringLiteral("Добавить в словарь"));
    QVERIFY(add != nullptr);
    add->trigger();
    again->close();
    QCOMPARE(userPreferences().personalWords, QStringList { word });
    QTRY_COMPARE(markedWords(edit), QStringList());
}

// Where no folder holds the dictionary, the editor is a plain one, and nobody is told.
void TestSpelling::withoutDictionaryNothingIsMarkedAndTheMenuHasNoSpelling()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    useDictionaryIn(empty.path());
    {
        // The block limits the capture to this editor: the handler is put back before the page
        // opens, so the page's own messages don't count.
        LogCapture const log;
        QVERIFY(!AnswerSpelling::isAvailable());
        QTextEdit plain;
        new AnswerSpelling(&plain);
        plain.setPlainText(QStringLiteral("Поговорю с учиником"));
        QCOMPARE(LogCapture::lines(), QStringList());
    }
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    // An empty list of marks could also mean that marking has not run yet. That there is no
    // highlighter on the document settles it without a wait.
    QVERIFY2(edit->document()->findChildren<QSyntaxHighlighter*>().isEmpty(), "nothing can mark the words");
    QCOMPARE(markedWords(edit), QStringList());
    QMenu* const menu = openMenuAt(edit, 12);
    QVERIFY(menu != nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("учеником")) == nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Добавить в словарь")) == nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Нет вариантов")) == nullptr);
    QVERIFY(actionNamed(menu, QStringLiteral("Размер текста")) != nullptr);
    menu->close();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestSpelling::wordsToCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("words between spaces and punctuation")
        << "Я, ученик: «урок»!"
        << QStringList { QStringLiteral("Я"), QStringLiteral("ученик"), QStringLiteral("урок") };
    QTest::newRow("a hyphenated word is one word")
        << "Ростов-на-Дону и кто-то"
        << QStringList { QStringLiteral("Ростов-на-Дону"), QStringLiteral("и"), QStringLiteral("кто-то") };
    QTest::newRow("a hyphen before a space joins nothing")
        << "из- за" << QStringList { QStringLiteral("из"), QStringLiteral("за") };
    QTest::newRow("a double hyphen joins nothing")
        << "школа--дом" << QStringList { QStringLiteral("школа"), QStringLiteral("дом") };
    // One digit is enough to pass over the whole word, whether it stands before a hyphen as in
    // "7-го" or right after the letters as in "х2".
    QTest::newRow("numbers and words with digits are left alone")
        << "2023 7-го х2 абв123 3,14 урок" << QStringList { QStringLiteral("урок") };
    QTest::newRow("words without a Cyrillic letter are left alone")
        << "Wi-Fi XIV e-mail урок" << QStringList { QStringLiteral("урок") };
    QTest::newRow("an apostrophe and a stress mark stay in the word")
        << QStringLiteral("п'ривет учени\u0301ком")
        << QStringList { QStringLiteral("п'ривет"), QStringLiteral("учени\u0301ком") };
}

void TestSpelling::wordsToCheck()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QStringList found;
    // The same text must be given to in() as to spellingWords, since the word is taken out of it.
    for (SpellingWord const& word : spellingWords(text))
        found << word.in(text);
    QCOMPARE(found, words);
}

void TestSpelling::dictionaryInItsOwnEncoding_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("a word of the dictionary") << "учеником" << true;
    QTest::newRow("a word of the dictionary at the start of a sentence") << "Поговорю" << true;
    QTest::newRow("a word with ё as the dictionary has it") << "ёж" << true;
    QTest::newRow("ё where the dictionary writes е") << "ёлка" << true;
    QTest::newRow("a hyphenated word of two dictionary words") << "кто-то" << true;
    QTest::newRow("a misspelt word") << "учиником" << false;
    QTest::newRow("a letter the encoding lacks") << "учени\u0107ом" << false;
}

void TestSpelling::dictionaryInItsOwnEncoding()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QTemporaryDir folder;
    QVERIFY(writeDictionary(folder.path(), "KOI8-R", koi8Words));
    // This checker is loaded for the test alone and is not the one the editors use. It is declared
    // after the folder, so it is destroyed before the folder is removed.
    std::unique_ptr<SpellChecker> const checker = SpellChecker::load(folder.path());
    QVERIFY(checker != nullptr);
    QCOMPARE(checker->isCorrect(word), correct);
}

void TestSpelling::suggestionsComeBackFromTheDictionarysEncoding()
{
    QTemporaryDir folder;
    QVERIFY(writeDictionary(folder.path(), "KOI8-R", koi8Words));
    // Must come before openPage, so that the page's editor is built with this dictionary.
    useDictionaryIn(folder.path());
    QTextEdit* const edit = openPage();
    QVERIFY(edit != nullptr);
    edit->setPlainText(QStringLiteral("Поговорю с учиником"));
    QTRY_COMPARE(markedWords(edit), QStringList { QStringLiteral("учиником") });
    QMenu* const menu = openMenuAt(edit, 12);
    QVERIFY(menu != nullptr);
    QAction* const suggestion = actionNamed(menu, QStringLiteral("учеником"));
    QVERIFY2(suggestion != nullptr, "the suggestion is read back from KOI8-R");
    suggestion->trigger();
    menu->close();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Поговорю с учеником"));
}

void TestSpelling::personalWordsFollowTheUser()
{
    QTemporaryDir folder;
    QVERIFY(writeDictionary(folder.path(), "KOI8-R", koi8Words));
    std::unique_ptr<SpellChecker> const checker = SpellChecker::load(folder.path());
    QVERIFY(checker != nullptr);
    QString const word = QStringLiteral("праксельщина");
    QVERIFY(!checker->isCorrect(word));
    checker->addPersonalWord(word);
    QVERIFY(checker->isCorrect(word));
    QVERIFY2(
        checker->isCorrect(QStringLiteral("Праксельщина")), "a word in small letters may start a sentence");
    QVERIFY(checker->isCorrect(QStringLiteral("ПРАКСЕЛЬЩИНА")));

    // setPersonalWords replaces the list, where addPersonalWord extends it. "ёжик" is not in the
    // dictionary, which has only "ёж", so it can be correct only as a personal word.
    checker->setPersonalWords({ QStringLiteral("ёжик") });
    QVERIFY2(!checker->isCorrect(word), "the words of the user before are forgotten");
    QVERIFY(!checker->isCorrect(QStringLiteral("Праксельщина")));
    QVERIFY(checker->isCorrect(QStringLiteral("ёжик")));
    QVERIFY2(checker->isCorrect(QStringLiteral("учеником")), "the dictionary's own words stay");
    // The word has been added, forgotten and is now given again: forgetting it must not leave it
    // barred for good.
    checker->setPersonalWords({ word });
    QVERIFY2(checker->isCorrect(word), "a forgotten word can be added again");
    QVERIFY(!checker->isCorrect(QStringLiteral("ёжик")));
}

void TestSpelling::dictionaryIsTakenFromTheFirstFolderThatHoldsIt_data()
{
    QTest::addColumn<QStringList>("firstFiles");
    QTest::addColumn<QStringList>("secondFiles");
    // The index of the folder that must be chosen, 0 or 1, or -1 if neither may be. A folder
    // counts only if it has both files of the Russian dictionary.
    QTest::addColumn<int>("found");
    QStringList const both { QStringLiteral("ru_RU.aff"), QStringLiteral("ru_RU.dic") };
    QTest::newRow("both folders hold it") << both << both << 0;
    QTest::newRow("only the second holds it") << QStringList() << both << 1;
    QTest::newRow("the first lacks the word list")
        << QStringList { QStringLiteral("ru_RU.aff") } << both << 1;
    QTest::newRow("the first lacks the affix file")
        << QStringList { QStringLiteral("ru_RU.dic") } << both << 1;
    QTest::newRow("the first holds another language")
        << QStringList { QStringLiteral("en_US.aff"), QStringLiteral("en_US.dic") } << both << 1;
    // The slash at the end tells the test to create a folder of that name, so a check that only
    // asks whether the name exists would wrongly choose the first folder.
    QTest::newRow("a folder named like the word list is no word list")
        << QStringList { QStringLiteral("ru_RU.aff"), QStringLiteral("ru_RU.dic/") } << both << 1;
    QTest::newRow("neither holds it") << QStringList() << QStringList { QStringLiteral("ru_RU.aff") } << -1;
}

void TestSpelling::dictionaryIsTakenFromTheFirstFolderThatHoldsIt()
{
    QFETCH(QStringList, firstFiles);
    QFETCH(QStringList, secondFiles);
    QFETCH(int, found);
    QTemporaryDir root;
    QStringList const folders { root.filePath(QStringLiteral("first")),
        root.filePath(QStringLiteral("second")) };
    QList<QStringList> const files { firstFiles, secondFiles };
    for (int i = 0; i < folders.size(); ++i) {
        // The folder is made even if the row lists no files for it, so an empty list stands for an
        // empty folder and not for a missing one.
        QVERIFY(QDir().mkpath(folders.at(i)));
        for (QString const& name : files.at(i))
            QVERIFY(name.endsWith(QLatin1Char('/'))
                    ? QDir(folders.at(i)).mkdir(name)
                    : writeFile(QDir(folders.at(i)).filePath(name), "SET UTF-8\n"));
    }
    QCOMPARE(SpellChecker::findDictionary(folders), found < 0 ? QString() : folders.at(found));
}

void TestSpelling::dictionaryIsLookedForBesideTheProgramFirst()
{
    // The whole list is compared, so the order counts: a dictionary shipped beside the program
    // wins over the system's, and on Windows it is the only place searched.
    QStringList expected { QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries") };
#ifndef Q_OS_WIN
    expected << QStringLiteral("/usr/share/hunspell");
#endif
    QCOMPARE(SpellChecker::dictionaryFolders(), expected);
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
