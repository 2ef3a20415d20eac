/*
 * Tests the entry widget of one section and the form that lists such entries, through their child
 * widgets and signals. Each test builds a Section in memory, puts a Solution with final and
 * interim answers into the local registry where needed, and reads the resulting texts, colours,
 * values and geometry. The registry is state shared by all tests, so init() resets it first. An
 * entry reads the registry in setSection() and again in updateProgress(), so a test registers its
 * solution before one of these calls. The form creates its entries when it is first shown, so
 * tests that look at entries show the form first.
 */
#include "sectionsform.h"
#include "sectionwidget.h"
#include "solutionregistry.h"

#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace SolutionRegistry;

namespace {

// Both colours are searched for as substrings of the bar's style sheet, so the spelling, spaces
// included, has to match the widget's own.
QString const inProgressColour = QStringLiteral("rgb(51, 221, 255)");
QString const completeColour = QStringLiteral("rgb(15, 255, 60)");

// The cases get new random ids on each call, so two sections made with the same arguments don't
// share cases. A test keeps one Section and passes it both to registerSolution() and to the
// widget, otherwise the answers would belong to unknown cases.
Section makeSection(
    QString const& name, int caseCount, QString const& description = QStringLiteral("Про этику."))
{
    Section section = Section::createSection(QStringLiteral("/sections/%1.kvs").arg(name));
    section.name = name;
    section.description = description;
    for (int n = 1; n <= caseCount; ++n) {
        Case c;
        c.id = QUuid::createUuid();
        c.answerFileName = QStringLiteral("Кейс%1 Ответ.html").arg(n);
        section.cases.append(c);
    }
    return section;
}

// A local solution of `section` with `finalCount` final answers and `interimCount` interim ones,
// placed in the registry as the login would have left it.
void registerSolution(Section const& section, int finalCount, int interimCount = 0)
{
    // sectionId ties the solution to its section, and the same id is the key it is stored under
    // below.
    Solution solution;
    solution.sectionId = section.id;
    solution.userName = QStringLiteral("Иванов Иван");
    for (int i = 0; i < finalCount + interimCount; ++i) {
        Answer answer;
        // Answers beyond the section's cases get a random id that matches no case. With 2 cases
        // and 3 final answers, answers 0 and 1 belong to the cases and answer 2 to none.
        answer.caseId = i < section.cases.size() ? section.cases.at(i).id : QUuid::createUuid();
        answer.fileName = QStringLiteral("ответ%1.html").arg(i);
        // Final answers come first, then the interim ones. With finalCount 1 and interimCount 2,
        // answer 0 is final and answers 1 and 2 carry version 3.
        answer.version = i < finalCount ? FinalVersion : 3;
        solution.answers.append(answer);
    }
    // The assignment replaces the whole stored solution, so a second call for the same section
    // sets a new state and adds nothing to the old one.
    solutionAt(Local, section.id) = solution;
}

// The search goes through all descendants and needs both the object name and the type to match;
// otherwise the result is null. Callers use the result directly, so the names given here have to
// stay equal to the object names in the widgets.
template <typename T> T* child(QWidget const& parent, char const* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// Walks the layout because its order is the order on screen. Spacers and other items without a
// SectionWidget are skipped, since qobject_cast gives null for them.
QList<SectionWidget*> entries(SectionsForm const& form)
{
    QList<SectionWidget*> found;
    QLayout* const layout = child<QWidget>(form, "sectionsList")->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* entry = qobject_cast<SectionWidget*>(layout->itemAt(i)->widget()))
            found.append(entry);
    return found;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row.
class TestSectionsForm : public QObject {
    Q_OBJECT

private slots:
    void init();

    void entryShowsTheSectionBeforeAnyLogin();
    void emptyDescriptionReadsAbsent();
    void nameWithAnAmpersandIsShownAsItIs();
    void entryTakesTheStateOfTheLocalSolution_data();
    void entryTakesTheStateOfTheLocalSolution();
    void completeBarKeepsItsFont();
    void refreshWithoutAValidSolutionLeavesTheEntryAsItWas();
    void longDescriptionWrapsAndTheBoxKeepsItsHeight();
    void entryFinishedLaterOffersPrintingWithinItsBox();
    void entryButtonRequestsItsSectionWhateverItsText();

    void formGreetsTheUser();
    void formListsTheSectionsInOrderAndForwardsTheirRequests();
    void formBuildsItsEntriesWhenFirstShown();
    void formRefreshesEveryEntry();
    void formWithoutSectionsShowsNoEntry();
    void secondListReplacesTheFirst();
    void transferLineSaysWhereTheAnswersAre_data();
    void transferLineSaysWhereTheAnswersAre();
};

// QtTest calls this before each test function and before each data row, so a solution registered
// by one row can't change the result of the next.
void TestSectionsForm::init()
{
    resetForTests();
}

void TestSectionsForm::entryShowsTheSectionBeforeAnyLogin()
{
    SectionWidget entry;
    entry.setSection(makeSection(QStringLiteral("Этика"), 3));
    QCOMPARE(child<QGroupBox>(entry, "groupBox")->title(), QStringLiteral("Раздел \"Этика\""));
    QCOMPARE(child<QLabel>(entry, "descriptionLabel")->text(), QStringLiteral("Про этику."));
    QCOMPARE(child<QLabel>(entry, "questionsNumLabel")->text(), QStringLiteral("3"));
    auto* bar = child<QProgressBar>(entry, "progressBar");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->styleSheet().contains(inProgressColour));
    QCOMPARE(child<QPushButton>(entry, "enterButton")->text(), QStringLiteral("Начать"));
}

void TestSectionsForm::emptyDescriptionReadsAbsent()
{
    SectionWidget entry;
    entry.setSection(makeSection(QStringLiteral("Этика"), 1, QString()));
    QCOMPARE(child<QLabel>(entry, "descriptionLabel")->text(), QStringLiteral("отсутствует"));
}

void TestSectionsForm::nameWithAnAmpersandIsShownAsItIs()
{
    SectionWidget entry;
    entry.setSection(makeSection(QStringLiteral("Семья & школа"), 1));
    QString const title = child<QGroupBox>(entry, "groupBox")->title();
    // A group box shows "&&" as one "&"; a single one would vanish into a shortcut.
    QCOMPARE(title, QStringLiteral("Раздел \"Семья && школа\""));
    // mnemonic() skips a doubled ampersand and reports a shortcut only for a single one before a
    // character, so an empty result proves that the name was escaped.
    QVERIFY(QKeySequence::mnemonic(title).isEmpty());
}

void TestSectionsForm::entryTakesTheStateOfTheLocalSolution_data()
{
    QTest::addColumn<int>("cases");
    QTest::addColumn<int>("finalAnswers");
    QTest::addColumn<int>("interimAnswers");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("printable");

    // This row and the next differ only in the button: a registered solution, even an empty one,
    // turns the start text into the continue text.
    QTest::newRow("no solution is registered")
        << 3 << 0 << 0 << false << QStringLiteral("Начать") << 0 << inProgressColour << false;
    QTest::newRow("a solution without answers")
        << 3 << 0 << 0 << true << QStringLiteral("Продолжить") << 0 << inProgressColour << false;
    QTest::newRow("interim answers do not count")
        << 3 << 1 << 2 << true << QStringLiteral("Продолжить") << 1 << inProgressColour << false;
    QTest::newRow("every case has a final answer")
        << 3 << 3 << 0 << true << QStringLiteral("Просмотреть") << 3 << completeColour << true;
    // Zero final answers for zero cases counts as finished, so the printing buttons are offered
    // here too.
    QTest::newRow("a section without cases")
        << 0 << 0 << 0 << true << QStringLiteral("Просмотреть") << 0 << completeColour << true;
    // Three final answers for two cases don't count as finished. The bar is expected at 0, not
    // held at its maximum of 2, and the colour stays that of a section in progress.
    QTest::newRow("more final answers than cases")
        << 2 << 3 << 0 << true << QStringLiteral("Продолжить") << 0 << inProgressColour << false;
}

void TestSectionsForm::entryTakesTheStateOfTheLocalSolution()
{
    QFETCH(int, cases);
    QFETCH(int, finalAnswers);
    QFETCH(int, interimAnswers);
    QFETCH(bool, registered);
    QFETCH(QString, button);
    QFETCH(int, value);
    QFETCH(QString, colour);
    QFETCH(bool, printable);

    // The solution is registered before setSection(), because this test never calls
    // updateProgress() and the entry has to pick up the state while it is being set.
    Section const section = makeSection(QStringLiteral("Этика"), cases);
    if (registered)
        registerSolution(section, finalAnswers, interimAnswers);
    SectionWidget entry;
    entry.setSection(section);

    // The entry is never shown here, so isVisible() would be false for every child. The checks
    // below use isVisibleTo(), which tells whether a button would appear if the entry were shown.
    auto* bar = child<QProgressBar>(entry, "progressBar");
    QCOMPARE(child<QPushButton>(entry, "enterButton")->text(), button);
    QCOMPARE(bar->value(), value);
    QVERIFY(bar->styleSheet().contains(colour));
    // Printing the answers is offered by a finished entry only.
    QCOMPARE(child<QPushButton>(entry, "printButton")->isVisibleTo(&entry), printable);
    QCOMPARE(child<QPushButton>(entry, "pdfButton")->isVisibleTo(&entry), printable);
}

void TestSectionsForm::entryFinishedLaterOffersPrintingWithinItsBox()
{
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    registerSolution(section, 1);
    SectionWidget entry;
    entry.setSection(section);
    entry.show();
    // Sizes and positions are final only after the window has been laid out, so the box is
    // measured after the exposure.
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    auto* box = child<QGroupBox>(entry, "groupBox");
    QSize const boxSize = box->size();
    QVERIFY(!child<QPushButton>(entry, "printButton")->isVisible());

    // The second final answer finishes the section of two cases while the entry is already on
    // screen.
    registerSolution(section, 2);
    entry.updateProgress();
    // Showing a hidden button posts a layout request. It has to be handled before the geometry is
    // read, or the buttons would still have their old places.
    QCoreApplication::processEvents();
    // The box keeps its size and holds the two new buttons whole, after the entry's own.
    QCOMPARE(box->size(), boxSize);
    auto* enter = child<QPushButton>(entry, "enterButton");
    // Holds the right edge of the last button checked. Each following button has to begin beyond
    // it, which proves both the order and the lack of overlap. The comparison needs the three
    // buttons to share one parent, as geometry() is relative to it.
    int left = enter->geometry().right();
    for (char const* name : { "printButton", "pdfButton" }) {
        auto* button = child<QPushButton>(entry, name);
        QVERIFY2(button->isVisible(), name);
        // Mapped into the box's coordinates, because contentsRect() uses those and the button's
        // own geometry is relative to its direct parent.
        QRect const inBox(button->mapTo(box, QPoint(0, 0)), button->size());
        QVERIFY2(box->contentsRect().contains(inBox), name);
        QVERIFY2(button->geometry().left() > left, name);
        QCOMPARE(button->height(), enter->height());
        left = button->geometry().right();
    }
}

// The finished state has its own style sheet, and a style sheet can change the font as well as the
// colour. pointSize() would be -1 if the size were given in pixels.
void TestSectionsForm::completeBarKeepsItsFont()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    registerSolution(section, 1);
    SectionWidget entry;
    entry.setSection(section);
    QFont const font = child<QProgressBar>(entry, "progressBar")->font();
    QCOMPARE(font.pointSize(), 14);
    QVERIFY(!font.bold());
}

void TestSectionsForm::refreshWithoutAValidSolutionLeavesTheEntryAsItWas()
{
    Section const section = makeSection(QStringLiteral("Этика"), 2);
    registerSolution(section, 2);
    SectionWidget entry;
    entry.setSection(section);
    // A default Solution takes the place of the finished one. The refresh has to keep the finished
    // look and not fall back to the start state.
    solutionAt(Local, section.id) = Solution();
    entry.updateProgress();

    auto* bar = child<QProgressBar>(entry, "progressBar");
    QCOMPARE(child<QPushButton>(entry, "enterButton")->text(), QStringLiteral("Просмотреть"));
    QCOMPARE(bar->value(), 2);
    QVERIFY(bar->styleSheet().contains(completeColour));
}

void TestSectionsForm::longDescriptionWrapsAndTheBoxKeepsItsHeight()
{
    SectionWidget shortEntry;
    shortEntry.setSection(makeSection(QStringLiteral("Этика"), 1));
    SectionWidget longEntry;
    // The repeated text is 312 characters long, far more than fits on one line of the label.
    longEntry.setSection(
        makeSection(QStringLiteral("Этика"), 1, QStringLiteral("Длинное описание раздела. ").repeated(12)));
    longEntry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&longEntry));

    auto* label = child<QLabel>(longEntry, "descriptionLabel");
    QCOMPARE(label->width(), 500);
    // Taller than three lines of text, so the description has wrapped and was not cut to one line.
    QVERIFY(label->height() > 3 * label->fontMetrics().lineSpacing());
    auto* box = child<QGroupBox>(longEntry, "groupBox");
    // Equal limits mean a fixed height, which the resize below then confirms: the extra room of
    // the window must not stretch the box.
    QCOMPARE(box->minimumHeight(), box->maximumHeight());
    QVERIFY(box->height() > child<QGroupBox>(shortEntry, "groupBox")->height());
    int const height = box->height();
    longEntry.resize(900, 900);
    QCOMPARE(box->height(), height);
}

void TestSectionsForm::entryButtonRequestsItsSectionWhateverItsText()
{
    Section const section = makeSection(QStringLiteral("Этика"), 1);
    SectionWidget entry;
    entry.setSection(section);
    entry.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry));
    // The spy keeps the signal's arguments as QVariant, so Section has to be known to Qt's meta
    // type system for value<Section>() to return it below.
    QSignalSpy spy(&entry, SIGNAL(requestedOpen(Section)));
    QTest::mouseClick(child<QPushButton>(entry, "enterButton"), Qt::LeftButton);
    // One final answer for one case finishes the section, so the second click meets a button with
    // another text and still has to request the same section.
    registerSolution(section, 1);
    entry.updateProgress();
    QTest::mouseClick(child<QPushButton>(entry, "enterButton"), Qt::LeftButton);

    QCOMPARE(spy.count(), 2);
    for (QList<QVariant> const& arguments : spy)
        QCOMPARE(arguments.at(0).value<Section>().id, section.id);
}

void TestSectionsForm::formGreetsTheUser()
{
    SectionsForm form;
    QCOMPARE(child<QLabel>(form, "greetingsLabel")->text(), QStringLiteral("Здравствуйте!"));
    form.setUserName(QStringLiteral("Иванов Иван"));
    QCOMPARE(child<QLabel>(form, "greetingsLabel")->text(), QStringLiteral("Здравствуйте, Иванов Иван!"));
}

void TestSectionsForm::formListsTheSectionsInOrderAndForwardsTheirRequests()
{
    Section const first = makeSection(QStringLiteral("Первый"), 1);
    Section const second = makeSection(QStringLiteral("Второй"), 2);
    SectionsForm form;
    form.setSections({ first, second });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy spy(&form, SIGNAL(requestedOpen(Section)));

    QList<SectionWidget*> const shown = entries(form);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(child<QGroupBox>(*shown.at(0), "groupBox")->title(), QStringLiteral("Раздел \"Первый\""));
    QCOMPARE(child<QGroupBox>(*shown.at(1), "groupBox")->title(), QStringLiteral("Раздел \"Второй\""));

    // The entries are clicked in reverse order, so the ids in the spy show that each request
    // carries the section of its own entry.
    QTest::mouseClick(child<QPushButton>(*shown.at(1), "enterButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*shown.at(0), "enterButton"), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<Section>().id, second.id);
    QCOMPARE(spy.at(1).at(0).value<Section>().id, first.id);
}

// Hidden behind the login page the list costs nothing; shown, each entry has the progress of
// that moment.
void TestSectionsForm::formBuildsItsEntriesWhenFirstShown()
{
    Section const first = makeSection(QStringLiteral("Первый"), 2);
    Section const second = makeSection(QStringLiteral("Второй"), 2);
    SectionsForm form;
    form.setSections({ first, second });
    QCOMPARE(form.sections().size(), 2);
    QCOMPARE(form.sections().at(1).id, second.id);
    // The sections can already be read from the form, yet no entry widget exists before the first
    // show.
    QVERIFY(form.findChildren<SectionWidget*>().isEmpty());
    // Registered after setSections() but before the show: the first entry must come up finished.
    // The updateProgress() call in between runs while there are no entries to refresh.
    registerSolution(first, 2);
    form.updateProgress();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QList<SectionWidget*> const shown = entries(form);
    QCOMPARE(shown.size(), 2);
    for (SectionWidget* entry : shown)
        QVERIFY(entry->isVisible());
    QCOMPARE(child<QPushButton>(*shown.at(0), "enterButton")->text(), QStringLiteral("Просмотреть"));
    QCOMPARE(child<QPushButton>(*shown.at(1), "enterButton")->text(), QStringLiteral("Начать"));
    // A later list replaces the shown one at once.
    form.setSections({ makeSection(QStringLiteral("Третий"), 1) });
    // No events are processed after setSections(), so on a visible form the new entries have to
    // exist and be visible when the call returns.
    QCOMPARE(entries(form).size(), 1);
    QVERIFY(entries(form).first()->isVisible());
}

void TestSectionsForm::formRefreshesEveryEntry()
{
    Section const first = makeSection(QStringLiteral("Первый"), 2);
    Section const second = makeSection(QStringLiteral("Второй"), 2);
    SectionsForm form;
    form.setSections({ first, second });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both entries start without a solution and end in different states, 1 of 2 and 2 of 2, so
    // refreshing just one of them, or giving both the same state, fails the test.
    registerSolution(first, 1);
    registerSolution(second, 2);
    form.updateProgress();

    QList<SectionWidget*> const shown = entries(form);
    QCOMPARE(child<QPushButton>(*shown.at(0), "enterButton")->text(), QStringLiteral("Продолжить"));
    QCOMPARE(child<QPushButton>(*shown.at(1), "enterButton")->text(), QStringLiteral("Просмотреть"));
}

void TestSectionsForm::formWithoutSectionsShowsNoEntry()
{
    SectionsForm form;
    form.setSections({});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.findChildren<SectionWidget*>().isEmpty());
}

void TestSectionsForm::secondListReplacesTheFirst()
{
    SectionsForm form;
    form.setSections({ makeSection(QStringLiteral("Первый"), 1), makeSection(QStringLiteral("Второй"), 1) });
    form.setSections({ makeSection(QStringLiteral("Третий"), 1) });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<SectionWidget*> const shown = entries(form);
    QCOMPARE(shown.size(), 1);
    // Counts descendants as well as layout items, so an old entry taken out of the layout but
    // still owned by the form would be noticed.
    QCOMPARE(form.findChildren<SectionWidget*>().size(), 1);
    QCOMPARE(child<QGroupBox>(*shown.at(0), "groupBox")->title(), QStringLiteral("Раздел \"Третий\""));
}

void TestSectionsForm::transferLineSaysWhereTheAnswersAre_data()
{
    using Shared = TransferStatus::Shared;
    // The enum travels as an int, which needs no meta type registration; the test casts it back.
    QTest::addColumn<int>("shared");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("lastFailed");
    QTest::addColumn<QString>("text");
    auto row = [](char const* name, Shared shared, int waiting, bool failed, QString const& text) {
        QTest::newRow(name) << static_cast<int>(shared) << waiting << failed << text;
    };
    // Expected after the count when answers wait and the last transfer failed. The row with one
    // answer on its way has no failure and so no such ending.
    QString const unavailable = QStringLiteral(" — сетевая папка недоступна");
    // The time comes from the fixed lastTransfer set in the test body.
    row("every answer sent", Shared::Reachable, 0, false, QStringLiteral("Все ответы переданы, 12:40"));
    row("one answer waits", Shared::Reachable, 1, true,
        QStringLiteral("1 ответ ждёт передачи") + unavailable);
    row("two answers wait", Shared::Reachable, 2, true,
        QStringLiteral("2 ответа ждут передачи") + unavailable);
    row("four answers wait", Shared::Reachable, 4, true,
        QStringLiteral("4 ответа ждут передачи") + unavailable);
    row("five answers wait", Shared::Reachable, 5, true,
        QStringLiteral("5 ответов ждут передачи") + unavailable);
    // Russian picks the word form by the last digit, except for 11 to 14. So 21 reads like 1 and
    // 22 like 2, while 11 and 12 read like 5.
    row("eleven answers wait", Shared::Reachable, 11, true,
        QStringLiteral("11 ответов ждут передачи") + unavailable);
    row("twelve answers wait", Shared::Reachable, 12, true,
        QStringLiteral("12 ответов ждут передачи") + unavailable);
    row("twenty-one answers wait", Shared::Reachable, 21, true,
        QStringLiteral("21 ответ ждёт передачи") + unavailable);
    row("twenty-two answers wait", Shared::Reachable, 22, true,
        QStringLiteral("22 ответа ждут передачи") + unavailable);
    row("an answer on its way", Shared::Reachable, 1, false, QStringLiteral("1 ответ ждёт передачи"));
    // Three answers wait here, but the unreachable folder takes precedence and the count is not
    // shown.
    row("the shared folder unreachable at the login", Shared::Unreachable, 3, true,
        QStringLiteral("Сетевая папка недоступна: ответы остаются на этом компьютере до следующего входа"));
    row("the agreement under way", Shared::Agreeing, 0, false, QString());
    row("no shared folder", Shared::None, 0, false, QString());
}

void TestSectionsForm::transferLineSaysWhereTheAnswersAre()
{
    QFETCH(int, shared);
    QFETCH(int, waiting);
    QFETCH(bool, lastFailed);
    QFETCH(QString, text);
    SectionsForm form;
    // Shown before the label is examined, since isVisible() is false for any child of a hidden
    // window.
    form.show();
    TransferStatus status;
    status.shared = static_cast<TransferStatus::Shared>(shared);
    status.waiting = waiting;
    status.lastFailed = lastFailed;
    status.lastTransfer = QDateTime(QDate(2027, 1, 1), QTime(12, 40));

    form.showTransferStatus(status);

    auto* label = form.findChild<QLabel*>(QStringLiteral("transferStatusLabel"));
    QVERIFY(label != nullptr);
    // A hidden label counts as empty text, so the rows that expect an empty string accept either a
    // hidden label or an empty one.
    QCOMPARE(label->isVisible() ? label->text() : QString(), text);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSectionsForm)
#include "tst_sectionsform.moc"
