#include "mainwindow.h"
#include "settings.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include "accessibletree.h"
#include "fixtures.h"
#include "formdriver.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <memory>

// A screen reader asks the window about its objects many times a second, also while a section
// opens or closes: sections are opened, walked through and closed while the accessible tree is
// walked whenever the event loop runs. Run under the address sanitizer, any object reached while
// half-built or after its destruction fails the run. On a desktop with an accessibility bus the
// platform's bridge takes part as well (QAccessible::isActive()); the walk does not need it.
namespace {

QByteArray const typedNamesSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";
QStringList const caseNames { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };

QWidget* closeButtonOf(MainWindow const& window, int index)
{
    QTabBar* const bar = tabsOf(window)->tabBar();
    QWidget* const right = bar->tabButton(index, QTabBar::RightSide);
    return right != nullptr ? right : bar->tabButton(index, QTabBar::LeftSide);
}

} // namespace

class TestAccessibleWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsOpenAndCloseWhileTheTreeIsWalked();
    void theListAskedByTheCountItHadBeforeASectionOpenedAnswersNone();

private:
    void addSection(QString const& name);
    // Answers every case of the shown section, going on to the next through the mentor's page.
    void answerEveryCase(TrainingForm& form);
    // Shows each case's question and its mentor's answer, and goes back.
    void browseEveryCase(TrainingForm& form);

    std::unique_ptr<LearnerFolder> m_work;
    std::deque<SectionFixture> m_sections;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestAccessibleWalk::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestAccessibleWalk::init()
{
    SolutionRegistry::resetForTests();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    m_work = std::make_unique<LearnerFolder>(QString());
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("Settings.json")), typedNamesSettings));
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestAccessibleWalk::cleanup()
{
    m_answerer.reset();
    m_sections.clear();
    m_work.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestAccessibleWalk::addSection(QString const& name)
{
    SectionFixture& fixture
        = m_sections.emplace_back(m_work->filePath(QStringLiteral("sections/") + name), name);
    for (QString const& c : caseNames)
        fixture.addCase(c);
    QVERIFY(fixture.section.save());
}

void TestAccessibleWalk::answerEveryCase(TrainingForm& form)
{
    for (QString const& c : caseNames) {
        typeAndEnter(form, c, QStringLiteral("ответ"));
        clickOnShownPage(form, QStringLiteral("nextButton"));
    }
}

void TestAccessibleWalk::browseEveryCase(TrainingForm& form)
{
    for (QString const& c : caseNames) {
        showQuestion(form, c);
        clickOnShownPage(form, QStringLiteral("toMentorAnswerButton"));
        clickOnShownPage(form, QStringLiteral("backButton"));
    }
}

void TestAccessibleWalk::sectionsOpenAndCloseWhileTheTreeIsWalked()
{
    addSection(QStringLiteral("Этика"));
    addSection(QStringLiteral("Право"));
    addSection(QStringLiteral("Язык"));
    MainWindow window;
    AccessibleTreeWalker walker(&window);
    window.show();
    QTRY_COMPARE(foundSections(window).size(), 3);
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    // The first two rounds answer two sections, the others open them complete; the third section
    // is closed each time with a draft typed, the answer editor holding the focus.
    int const rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        openEntry(window, round % 3);
        TrainingForm* const form = currentForm(window);
        QVERIFY(form != nullptr);
        if (round % 3 == 2)
            typeIntoCase(*form, caseNames.at(round % caseNames.size()), QStringLiteral("черновик"));
        else if (round < 2)
            answerEveryCase(*form);
        else
            browseEveryCase(*form);
        QTest::mouseClick(closeButtonOf(window, 1), Qt::LeftButton);
        QTRY_COMPARE(tabsOf(window)->count(), 1);
        int const walksBefore = walker.walks();
        QTRY_VERIFY(walker.walks() > walksBefore);
    }
    QVERIFY(walker.visited() > rounds * 100);
    qInfo("the platform's bridge %s", QAccessible::isActive() ? "took part" : "was not active");
}

// A screen reader reads a count of children and asks for each by its index; the platform's
// bridge passes any index on. Opening a section hides the list of sections behind its tab, and
// with it the list's scroll bar, which was a child of the list's scroll area.
void TestAccessibleWalk::theListAskedByTheCountItHadBeforeASectionOpenedAnswersNone()
{
    // More entries than the window has room for, so the list shows its scroll bar.
    int const sectionCount = 10;
    for (int index = 0; index < sectionCount; ++index)
        addSection(QStringLiteral("Раздел %1").arg(index + 1));
    MainWindow window;
    window.show();
    QTRY_COMPARE(foundSections(window).size(), sectionCount);
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    auto* const list = window.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QVERIFY(list != nullptr);
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QAccessibleInterface* const listInterface = QAccessible::queryAccessibleInterface(list);
    int const countWhileShown = listInterface->childCount();
    QVERIFY(listInterface->child(countWhileShown - 1) != nullptr);

    openEntry(window, 0);
    QVERIFY(currentForm(window) != nullptr);
    int const countNow = listInterface->childCount();
    QVERIFY(countNow < countWhileShown);
    for (int index = 0; index < countNow; ++index)
        QCOMPARE(listInterface->indexOfChild(listInterface->child(index)), index);
    // Each index the reader still holds from the count it read while the list was shown.
    for (int index = countNow; index < countWhileShown; ++index)
        QCOMPARE(listInterface->child(index), nullptr);
}

QTEST_MAIN(TestAccessibleWalk)
#include "tst_accessiblewalk.moc"
