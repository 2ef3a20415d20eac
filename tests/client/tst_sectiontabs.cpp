/*
 * Drives a shown main window through its section tabs: opening them from the list, their titles,
 * and closing them by button, by key or with the whole window. A test first writes its sections
 * with addSection and then calls startAndLogIn, which waits until the list shows as many sections
 * as m_sections holds, so sections have to be added before the window is built. Message boxes are
 * modal, so the answer to one has to be queued in m_answerer before the action that raises it. The
 * settings and the solution registry are shared by the whole process; init and cleanup reset both,
 * so that no test starts with another one's user or solutions.
 */
#include "mainwindow.h"
#include "sectionsform.h"
#include "sectionwidget.h"
#include "settings.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include "fixtures.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <deque>
#include <memory>

namespace {

// Typed by startWithTypedAnswer and looked for again after a tab is reopened or a close is
// refused.
QString const typedAnswer = QStringLiteral("Набранный ответ");

// The surname comes first: startAndLogIn types the two names separately and expects the registry
// to hold them joined in this order.
QString const user = QStringLiteral("Иванов Иван");

// The sections path is the folder name addSection puts its fixtures under; if the two differed,
// the window would list nothing and startAndLogIn would return null.
QByteArray const typedNamesSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";

// The titles in tab order, the list of sections first, so one comparison checks the number, the
// order and the text of the tabs. The text is the raw one, in which a shown ampersand is doubled.
QStringList tabTitles(MainWindow const& window)
{
    QStringList titles;
    for (int i = 0; i < tabsOf(window)->count(); ++i)
        titles << tabsOf(window)->tabText(i);
    return titles;
}

// Reads what the editor shows for a case. The case is selected first, because the text is taken
// from the current page; the selection stays changed afterwards.
QString editorText(TrainingForm& form, QString const& caseName)
{
    QListWidgetItem* const item = caseItemOf(form, caseName);
    auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
    list->setCurrentItem(item);
    // The search for the editor starts at the current page and not at the form, since an editor on
    // another page would match the name just as well.
    return form.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))
        ->currentWidget()
        ->findChild<QTextEdit*>(QStringLiteral("answerEdit"))
        ->toPlainText();
}

// Where the tab's close button sits depends on the style.
QWidget* closeButtonOf(MainWindow const& window, int index)
{
    // Null when the tab has a button on neither side, so a test checks the result or relies on a
    // tab known to have one.
    QTabBar* const bar = tabsOf(window)->tabBar();
    QWidget* const right = bar->tabButton(index, QTabBar::RightSide);
    return right != nullptr ? right : bar->tabButton(index, QTabBar::LeftSide);
}

// The name a screen reader reads for the tab at `index`.
QString accessibleTabName(MainWindow const& window, int index)
{
    QAccessibleInterface* const bar = QAccessible::queryAccessibleInterface(tabsOf(window)->tabBar());
    QAccessibleInterface* const tab = bar != nullptr ? bar->child(index) : nullptr;
    // An empty name stands for each way this can fail: no interface for the bar, no child at the
    // index, or a child that is not a tab. A comparison with a real title then fails as it should.
    return tab != nullptr && tab->role() == QAccessible::PageTab ? tab->text(QAccessible::Name) : QString();
}

// Presses the keys where the keyboard focus is, as a learner does.
void pressAtFocus(QKeySequence const& keys)
{
    QWidget* const focused = QApplication::focusWidget();
    // A failed check returns from this helper only. The failure is recorded, and the calling test
    // runs on to its own checks.
    QVERIFY(focused != nullptr);
    QTest::keySequence(focused, keys);
}

// The value comes from the bar on screen and not from the stored solution, so it also tells
// whether the list has been refreshed.
int progressOf(SectionWidget* entry)
{
    return entry->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test and each data row. A slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TestSectionTabs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachSectionOpensInOneTabOfItsOwn();
    void sectionsSharingAnIdShareOneTab();
    void tabTitleIsTheShortenedName_data();
    void tabTitleIsTheShortenedName();
    void sectionThatCannotBeOpenedIsReportedAndTriedAgain();

    void closeRequestForTheSectionsTabDoesNothing();
    void closedTabStoresWhatWasTypedAndCanBeOpenedAfresh();
    void keysAtTheCloseQuestionKeepTheTabAndItsText_data();
    void keysAtTheCloseQuestionKeepTheTabAndItsText();
    void closingTheWindowStopsAtTheFirstRefusingTab();
    void closingBeforeTheLoginClosesAtOnce();

    void savedAnswerRefreshesEveryEntry();

    void sectionTabGivesTheWholeNameAsTooltipAndAccessibleName();
    void closeKeysCloseAsTheirButtonsDo_data();
    void closeKeysCloseAsTheirButtonsDo();
    void ctrlWAsksTheQuestionOfTheCloseButton();
    void ctrlWLeavesTheListOfSectionsOpen();

private:
    // A section in sections/<folder> with one small case per name, its section file written.
    SectionFixture& addSection(QString const& folder, QString const& name, QStringList const& cases);
    // Null when the list does not fill in time or the login ends with another user, so each caller
    // checks the window before using it.
    std::unique_ptr<MainWindow> startAndLogIn();
    // One section "Этика" of the case "A1", opened after the login, with typedAnswer typed in.
    std::unique_ptr<MainWindow> startWithTypedAnswer();
    // The index counts m_sections in the order of the addSection calls; it is not a tab index,
    // which is one higher while the tabs stand in that order.
    QString localSolutionFile(int sectionIndex) const;

    // The settings file and the sections folder lie in here, so it has to outlast the fixtures in
    // m_sections.
    std::unique_ptr<LearnerFolder> m_work;
    // A deque keeps the fixtures where they are as more are added.
    std::deque<SectionFixture> m_sections;
    // Made anew for each test, so the boxes it has recorded are those of the running test alone.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

// A closed main window would otherwise post the quit that ends every event loop running then,
// the modal boxes of later tests among them.
void TestSectionTabs::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

// The settings file has to be in place before a test builds its window, because the login by two
// names and the search for sections both depend on it.
void TestSectionTabs::init()
{
    SolutionRegistry::resetForTests();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    m_work = std::make_unique<LearnerFolder>(QString());
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("Settings.json")), typedNamesSettings));
    m_answerer = std::make_unique<ModalAnswerer>();
}

// The window is a local of each test and is already gone here. The fixtures are dropped before the
// folder their files lie in.
void TestSectionTabs::cleanup()
{
    m_answerer.reset();
    m_sections.clear();
    m_work.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

// Tests take entry i of the list and m_sections.at(i) to be the same section, and they pass the
// folders "a", "b" and "c" in that order. Keep to this when adding sections, or openEntry and
// localSolutionFile will speak of different ones.
SectionFixture& TestSectionTabs::addSection(
    QString const& folder, QString const& name, QStringList const& cases)
{
    SectionFixture& fixture
        = m_sections.emplace_back(m_work->filePath(QStringLiteral("sections/") + folder), name);
    for (QString const& c : cases)
        fixture.addCase(c);
    // Saved once with the cases given. A test that changes the section afterwards, by a new id or
    // a further case, has to save it again before the window is built.
    fixture.section.save();
    return fixture;
}

// Leaves the new tab current, with the keyboard focus inside its form. The text is only in the
// editor at this point; storing it is left to whatever the test does next.
std::unique_ptr<MainWindow> TestSectionTabs::startWithTypedAnswer()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1") });
    auto window = startAndLogIn();
    if (window) {
        openEntry(*window, 0);
        typeIntoCase(*currentForm(*window), QStringLiteral("A1"), typedAnswer);
    }
    return window;
}

std::unique_ptr<MainWindow> TestSectionTabs::startAndLogIn()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    // The sections are found while the event loop runs, so the wait is needed before any entry can
    // be opened. Entries are counted and not ids: two fixtures sharing one id still have to give
    // two entries.
    if (!QTest::qWaitFor([this, &window] {
            return static_cast<std::size_t>(foundSections(*window).size()) == m_sections.size();
        }))
        return nullptr;
    logInByName(*window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    // The login is judged by the user the registry ends up with, since the solution files the
    // tests look at are found through it.
    if (SolutionRegistry::currentUser() != user)
        return nullptr;
    return window;
}

// Solution folders are named after the section file, numbered in the order they were made.
QString TestSectionTabs::localSolutionFile(int sectionIndex) const
{
    // This asks for the place of the file and not for its content, so it can be used before an
    // answer has been stored in it.
    Solution const solution
        = SolutionRegistry::solutionFor(SolutionRegistry::Local, m_sections.at(sectionIndex).section);
    return solution.dir().absoluteFilePath(solution.fileName);
}

void TestSectionTabs::eachSectionOpensInOneTabOfItsOwn()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1"), QStringLiteral("A2") });
    addSection(QStringLiteral("b"), QStringLiteral("Родители"), { QStringLiteral("B1") });
    auto const window = startAndLogIn();
    QVERIFY(window);

    // A newly opened tab becomes the current one, which is how the test gets hold of each form.
    openEntry(*window, 0);
    TrainingForm* const first = currentForm(*window);
    QVERIFY(first != nullptr);
    QCOMPARE(first->sectionId(), m_sections.at(0).section.id);
    openEntry(*window, 1);
    TrainingForm* const second = currentForm(*window);
    QVERIFY(second != nullptr && second != first);
    QCOMPARE(tabTitles(*window),
        (QStringList {
            QStringLiteral("Список разделов"), QStringLiteral("Этика"), QStringLiteral("Родители") }));
    QVERIFY(closeButtonOf(*window, 1) != nullptr);

    // Opening an entry a second time only brings its tab forward: the form is the same object, and
    // the count stays at 3, the list and two sections.
    openEntry(*window, 0);
    QCOMPARE(currentForm(*window), first);
    QCOMPARE(tabsOf(*window)->count(), 3);

    // Another copy with the same id shows the open tab as it is.
    Section changed = m_sections.at(0).section;
    // The copy differs in its name and lacks the case A2. Had the window built the tab again from
    // it, the title would change and A2 would be gone.
    changed.name = QStringLiteral("Другое имя");
    changed.cases.removeLast();
    // Going back to the list first makes the check below mean something: the signal itself has to
    // bring the section's tab forward.
    tabsOf(*window)->setCurrentIndex(0);
    // The signal is emitted by hand because the list has no entry for this altered copy.
    emit window->findChild<SectionsForm*>()->requestedOpen(changed);
    QCOMPARE(currentForm(*window), first);
    QCOMPARE(tabTitles(*window),
        (QStringList {
            QStringLiteral("Список разделов"), QStringLiteral("Этика"), QStringLiteral("Родители") }));
    QVERIFY(caseItemOf(*first, QStringLiteral("A2")) != nullptr);
}

// Tabs are matched by section id and not by file or name: the second entry leads to the tab of the
// first, and the twin's own name appears nowhere.
void TestSectionTabs::sectionsSharingAnIdShareOneTab()
{
    SectionFixture& original
        = addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1") });
    SectionFixture& twin
        = addSection(QStringLiteral("b"), QStringLiteral("Двойник"), { QStringLiteral("B1") });
    // addSection has already saved the twin with an id of its own, so the borrowed one has to be
    // saved over it before the window looks for sections.
    twin.section.id = original.section.id;
    QVERIFY(twin.section.save());
    auto const window = startAndLogIn();
    QVERIFY(window);

    openEntry(*window, 0);
    TrainingForm* const form = currentForm(*window);
    openEntry(*window, 1);

    QCOMPARE(currentForm(*window), form);
    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
}

void TestSectionTabs::tabTitleIsTheShortenedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("a name shorter than 16 characters stays")
        << QStringLiteral("Этика") << QStringLiteral("Этика");
    // The first two words take 11 characters and the third would make it 18, which is over 16, so
    // the cut falls after the second.
    QTest::newRow("a long name is cut after the words that fit")
        << QStringLiteral("Конфликты в классе и дома") << QStringLiteral("Конфликты в...");
    // The words and spaces add up to 6 + 1 + 1 + 1 + 7 = 16. Nothing is dropped, yet the dots are
    // added: they depend on the length reaching 16, not on a word being lost.
    QTest::newRow("a name of exactly 16 characters is marked as cut")
        << QStringLiteral("Работа с семьями") << QStringLiteral("Работа с семьями...");
    // A tab bar shows "&&" as one "&"; a single one would vanish into a shortcut.
    QTest::newRow("an ampersand is shown, not taken for a shortcut")
        << QStringLiteral("Семья & школа") << QStringLiteral("Семья && школа");
}

void TestSectionTabs::tabTitleIsTheShortenedName()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    addSection(QStringLiteral("a"), name, { QStringLiteral("A1") });
    auto const window = startAndLogIn();
    QVERIFY(window);

    openEntry(*window, 0);

    QCOMPARE(tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), title }));
    // A single ampersand would make the letter after it an Alt shortcut; a doubled one yields no
    // mnemonic, so the result has to be empty for each row.
    QVERIFY(QKeySequence::mnemonic(tabsOf(*window)->tabText(1)).isEmpty());
}

void TestSectionTabs::sectionThatCannotBeOpenedIsReportedAndTriedAgain()
{
    // No case is given here, because the one added next needs null documents, which addSection
    // does not offer.
    SectionFixture& broken = addSection(QStringLiteral("a"), QStringLiteral("Этика"), {});
    Case const c = broken.addCase(QStringLiteral("A1"), QByteArray(), QByteArray());
    QVERIFY(broken.section.save());
    auto const window = startAndLogIn();
    QVERIFY(window);
    // One answer for the one box expected. The second opening must raise none, so the count of
    // boxes is still 1 at the end.
    m_answerer->answer(QMessageBox::Ok);

    openEntry(*window, 0);

    QCOMPARE(m_answerer->boxes().size(), 1);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Ошибка при открытии"));
    QCOMPARE(box.text, QStringLiteral("Не удалось открыть раздел."));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    // A form that failed to load must leave nothing behind, neither a tab nor a hidden child of
    // the window.
    QCOMPARE(tabsOf(*window)->count(), 1);
    QVERIFY(window->findChildren<TrainingForm*>().isEmpty());

    // The documents are supplied while the same window stays open, so the second attempt has to
    // read them again instead of remembering the failure.
    QVERIFY(writeFile(broken.filePath(c.questionFileName), htmlDocument(QStringLiteral("Вопрос"))));
    QVERIFY(writeFile(broken.filePath(c.answerFileName), htmlDocument(QStringLiteral("Ответ"))));
    openEntry(*window, 0);

    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
}

void TestSectionTabs::closeRequestForTheSectionsTabDoesNothing()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1") });
    auto const window = startAndLogIn();
    QVERIFY(window);
    openEntry(*window, 0);

    // The signal is emitted directly, so the refusal of index 0 is checked in the window's own
    // handling, whether or not that tab shows a button.
    emit tabsOf(*window)->tabCloseRequested(0);

    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
    QVERIFY(window->findChild<SectionsForm*>() != nullptr);
}

void TestSectionTabs::closedTabStoresWhatWasTypedAndCanBeOpenedAfresh()
{
    auto const window = startWithTypedAnswer();
    QVERIFY(window);
    // A QPointer becomes null when the form is deleted, which a plain pointer could not show.
    QPointer<TrainingForm> const form = currentForm(*window);

    QWidget* const closeButton = closeButtonOf(*window, 1);
    QVERIFY(closeButton != nullptr);
    QTest::mouseClick(closeButton, Qt::LeftButton);

    // Nothing waits between the click and this check, so the form has to be gone by the time the
    // click returns.
    QVERIFY(form.isNull());
    QCOMPARE(tabsOf(*window)->count(), 1);
    QVERIFY(m_answerer->boxes().isEmpty());
    // The version entry is the sign of a stored answer: closingTheWindowStopsAtTheFirstRefusingTab
    // checks that a file whose tab was not asked to close has none.
    QVERIFY(fileBytes(localSolutionFile(0)).contains("\"version\": 1"));

    openEntry(*window, 0);
    TrainingForm* const reopened = currentForm(*window);
    QVERIFY(reopened != nullptr);
    // The earlier form no longer exists, so this text can only come from what closing the tab
    // stored.
    QCOMPARE(editorText(*reopened, QStringLiteral("A1")), typedAnswer);
}

void TestSectionTabs::keysAtTheCloseQuestionKeepTheTabAndItsText_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Return and Enter answer nothing, then No keeps the tab") << false;
    QTest::newRow("Escape means No") << true;
}

// The learner types, closes the tab while the answers cannot be stored, and presses a key
// meant for the answer just as the question comes up.
void TestSectionTabs::keysAtTheCloseQuestionKeepTheTabAndItsText()
{
    QFETCH(bool, escape);
    auto const window = startWithTypedAnswer();
    QVERIFY(window);
    QPointer<TrainingForm> const form = currentForm(*window);
    // The path is asked for before the folder is moved away, while the solution is still where the
    // registry knows it.
    QString const folder = QFileInfo(localSolutionFile(0)).path();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-kept")));
    // A plain file in the folder's place makes storing below that path fail. Taking away write
    // permission would not stop a test run as root.
    QVERIFY(writeFile(folder, "not a folder"));
    if (escape)
        m_answerer->answerWithEscape();
    else
        m_answerer->answerAfterReturn(QMessageBox::No);

    // The box runs its own event loop inside this click, so the call returns only once the queued
    // answer has closed it.
    QTest::mouseClick(closeButtonOf(*window, 1), Qt::LeftButton);

    QCOMPARE(m_answerer->boxes().size(), 1);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.text,
        QStringLiteral("Не удалось сохранить ответы локально. Вы можете потерять введенные вами данные. "
                       "Все равно закрыть раздел?"));
    // Return or Enter would press a default or auto-default button. With neither set when the box
    // appears, a key typed a moment too late cannot close the tab and lose the text.
    QCOMPARE(box.shownDefault, QMessageBox::StandardButtons());
    QCOMPARE(box.shownAutoDefault, QMessageBox::StandardButtons());
    // After Return and Enter the box has to be still open, waiting for No; Escape has to have
    // closed it already.
    QCOMPARE(box.openAfterKeys, !escape);
    QVERIFY(!form.isNull());
    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
    QCOMPARE(editorText(*form, QStringLiteral("A1")), typedAnswer);
}

// Three section tabs with typed answers; the middle one cannot store them and the user keeps it.
void TestSectionTabs::closingTheWindowStopsAtTheFirstRefusingTab()
{
    addSection(QStringLiteral("a"), QStringLiteral("Первый"), { QStringLiteral("A1") });
    addSection(QStringLiteral("b"), QStringLiteral("Второй"), { QStringLiteral("B1") });
    addSection(QStringLiteral("c"), QStringLiteral("Третий"), { QStringLiteral("C1") });
    auto const window = startAndLogIn();
    QVERIFY(window);
    QList<QPointer<TrainingForm>> forms;
    QStringList const cases { QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1") };
    for (int i = 0; i < 3; ++i) {
        // Opening makes the tab current, so the form is remembered and typed into before the next
        // section is opened.
        openEntry(*window, i);
        forms.append(currentForm(*window));
        typeIntoCase(*forms.last(), cases.at(i), QStringLiteral("Текст ") + cases.at(i));
    }
    QString const middleFolder = QFileInfo(localSolutionFile(1)).path();
    QVERIFY(QDir().rename(middleFolder, middleFolder + QStringLiteral("-kept")));
    QVERIFY(writeFile(middleFolder, "not a folder"));
    // Filled while the question is on screen. It shows which tabs were already closed at that
    // moment, which the state after close() alone could not tell.
    QStringList tabsWhenAsked;
    m_answerer->handleDialog([&](QWidget* modal) {
        tabsWhenAsked = tabTitles(*window);
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal window without a No button is closed all the same; left open, it would keep
        // window->close() from ever returning.
        if (box != nullptr && box->button(QMessageBox::No) != nullptr)
            box->button(QMessageBox::No)->click();
        else
            modal->close();
    });

    // close() returns false when the window refuses. The tabs go from last to first: the third is
    // stored and closed, the second refuses, and the first is not reached.
    QVERIFY(!window->close());

    // Nothing pending means that the handler was used, so the question really was asked.
    QCOMPARE(m_answerer->pending(), 0);
    QCOMPARE(tabsWhenAsked,
        (QStringList {
            QStringLiteral("Список разделов"), QStringLiteral("Первый"), QStringLiteral("Второй") }));
    QVERIFY(window->isVisible());
    QVERIFY(forms.at(2).isNull());
    QVERIFY(!forms.at(1).isNull() && !forms.at(0).isNull());
    QCOMPARE(tabTitles(*window),
        (QStringList {
            QStringLiteral("Список разделов"), QStringLiteral("Первый"), QStringLiteral("Второй") }));
    QVERIFY(fileBytes(localSolutionFile(2)).contains("\"version\": 1"));
    // The first tab was never asked to close: its text is still only typed.
    QVERIFY(!fileBytes(localSolutionFile(0)).contains("\"version\""));
    QCOMPARE(editorText(*forms.at(0), QStringLiteral("A1")), QStringLiteral("Текст A1"));

    // The plain file has to go first, because the rename does not replace something that already
    // has the target name.
    QVERIFY(QFile::remove(middleFolder));
    QVERIFY(QDir().rename(middleFolder + QStringLiteral("-kept"), middleFolder));
    // No answer is queued this time: all three solutions can be stored, so the window has to close
    // without a question.
    QVERIFY(window->close());

    QCOMPARE(m_answerer->pending(), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(forms.at(0).isNull() && forms.at(1).isNull());
    for (int i = 0; i < 3; ++i)
        QVERIFY2(fileBytes(localSolutionFile(i)).contains("\"version\": 1"), qPrintable(cases.at(i)));
}

void TestSectionTabs::closingBeforeTheLoginClosesAtOnce()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1") });
    MainWindow window;
    window.show();
    // The list fills without a login, so the window is closed while it already has something to
    // show but no user and no section tab.
    QTRY_COMPARE(foundSections(window).size(), 1);

    QVERIFY(window.close());

    QVERIFY(!window.isVisible());
    QVERIFY(m_answerer->boxes().isEmpty());
}

void TestSectionTabs::savedAnswerRefreshesEveryEntry()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1"), QStringLiteral("A2") });
    SectionFixture& other = addSection(
        QStringLiteral("b"), QStringLiteral("Родители"), { QStringLiteral("B1"), QStringLiteral("B2") });
    auto const window = startAndLogIn();
    QVERIFY(window);
    openEntry(*window, 0);
    TrainingForm* const form = currentForm(*window);
    // Stored behind the list's back: it shows only once the list refreshes.
    QVERIFY(storeLocalAnswer(
        other.section, other.section.cases.first(), htmlDocument(QStringLiteral("Ответ")), FinalVersion));
    // The same widgets are read again after the save, so the refresh has to update them in place;
    // entries built anew would leave these pointers dangling.
    QList<SectionWidget*> const entries = sectionEntries(*window);
    QCOMPARE(progressOf(entries.at(1)), 0);

    typeIntoCase(*form, QStringLiteral("A1"), QStringLiteral("Ответ"));
    clickOnShownPage(*form, QStringLiteral("enterButton"));

    // Both go from 0 to 1 after a save in the first section only, which shows that the whole list
    // was read again and not just the entry of the saved section.
    QCOMPARE(progressOf(entries.at(0)), 1);
    QCOMPARE(progressOf(entries.at(1)), 1);
    // One of the section's two cases is entered, so the button offers to continue.
    QCOMPARE(entries.at(0)->findChild<QPushButton*>(QStringLiteral("enterButton"))->text(),
        QStringLiteral("Продолжить"));
}

void TestSectionTabs::sectionTabGivesTheWholeNameAsTooltipAndAccessibleName()
{
    QString const name = QStringLiteral("Конфликты в классе и дома");
    addSection(QStringLiteral("a"), name, { QStringLiteral("A1") });
    auto const window = startAndLogIn();
    QVERIFY(window);

    openEntry(*window, 0);

    // The visible title is cut, so the tooltip and the accessible name are where the whole name
    // can still be had.
    QCOMPARE(tabsOf(*window)->tabText(1), QStringLiteral("Конфликты в..."));
    QCOMPARE(tabsOf(*window)->tabToolTip(1), name);
    QCOMPARE(accessibleTabName(*window, 1), name);
    QCOMPARE(accessibleTabName(*window, 0), QStringLiteral("Список разделов"));
}

void TestSectionTabs::closeKeysCloseAsTheirButtonsDo_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("windowCloses");
    QTest::newRow("Ctrl+W closes the section's tab, its typed text stored")
        << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("Ctrl+Q closes the window, the typed text stored")
        << QKeySequence(Qt::CTRL | Qt::Key_Q) << true;
}

void TestSectionTabs::closeKeysCloseAsTheirButtonsDo()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, windowCloses);
    auto const window = startWithTypedAnswer();
    QVERIFY(window);
    QPointer<TrainingForm> const form = currentForm(*window);
    // The keys have to work from inside the form, where the learner is typing. The check also
    // fails when nothing has the focus, before any key is sent.
    QVERIFY(form->isAncestorOf(QApplication::focusWidget()));

    pressAtFocus(keys);

    QVERIFY(form.isNull());
    QCOMPARE(tabsOf(*window)->count(), 1);
    // Both rows end without the form and with one tab left; only the window's visibility tells the
    // two keys apart.
    QCOMPARE(window->isVisible(), !windowCloses);
    QVERIFY(m_answerer->boxes().isEmpty());
    QVERIFY(fileBytes(localSolutionFile(0)).contains("\"version\": 1"));
}

// The answers cannot be stored: Ctrl+W asks what the close button asks, and No keeps the tab.
void TestSectionTabs::ctrlWAsksTheQuestionOfTheCloseButton()
{
    auto const window = startWithTypedAnswer();
    QVERIFY(window);
    QPointer<TrainingForm> const form = currentForm(*window);
    QString const folder = QFileInfo(localSolutionFile(0)).path();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-kept")));
    QVERIFY(writeFile(folder, "not a folder"));
    // Queued before the keys are pressed, since the box blocks inside that call until it is
    // answered.
    m_answerer->answer(QMessageBox::No);

    pressAtFocus(QKeySequence(Qt::CTRL | Qt::Key_W));

    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text,
        QStringLiteral("Не удалось сохранить ответы локально. Вы можете потерять введенные вами данные. "
                       "Все равно закрыть раздел?"));
    QVERIFY(!form.isNull());
    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
}

void TestSectionTabs::ctrlWLeavesTheListOfSectionsOpen()
{
    addSection(QStringLiteral("a"), QStringLiteral("Этика"), { QStringLiteral("A1") });
    auto const window = startAndLogIn();
    QVERIFY(window);
    // A section's tab is open as well, so a Ctrl+W that closed the wrong tab would show in the
    // titles.
    openEntry(*window, 0);
    tabsOf(*window)->setCurrentIndex(0);
    // The form is on a hidden page now, so the focus is put on the tab bar; pressAtFocus needs a
    // widget that has it.
    tabsOf(*window)->tabBar()->setFocus();

    pressAtFocus(QKeySequence(Qt::CTRL | Qt::Key_W));

    QCOMPARE(
        tabTitles(*window), (QStringList { QStringLiteral("Список разделов"), QStringLiteral("Этика") }));
    QCOMPARE(tabsOf(*window)->currentIndex(), 0);
}

// This main function creates the QApplication that widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSectionTabs)
#include "tst_sectiontabs.moc"
