#include "mainwindow.h"
#include "sectionwidget.h"
#include "settings.h"
#include "solutionregistry.h"
#include "trainingform.h"

#include "fixtures.h"
#include "formdriver.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "typetext.h"
#include "windowdriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <deque>
#include <memory>

// A learner with the keyboard alone: every step is a key pressed where the focus is, and the
// focus is always on a control that is shown.
namespace {

QByteArray const typedNamesSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";
// More presses than any form has controls: a control not reached by then is not in the order.
int const mostTabs = 40;

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* const target = focused();
    QVERIFY2(target != nullptr, "nothing has the focus");
    QVERIFY2(target->isVisible(), qPrintable(target->objectName() + QStringLiteral(" has the focus unseen")));
    QTest::keyClick(target, key, modifiers);
}

// Presses Tab until `target` has the focus; the number of presses, or -1 when it never came.
int tabTo(QWidget* target)
{
    for (int presses = 0; presses <= mostTabs; ++presses) {
        if (focused() == target)
            return presses;
        press(Qt::Key_Tab);
        if (QTest::currentTestFailed())
            return -1;
    }
    return -1;
}

} // namespace

#define TAB_TO(target)                                                                                       \
    do {                                                                                                     \
        QWidget* const wanted = (target);                                                                    \
        QVERIFY(wanted != nullptr);                                                                          \
        QVERIFY2(                                                                                            \
            tabTo(wanted) >= 0, qPrintable(QStringLiteral("Tab never reaches ") + wanted->objectName()));    \
    } while (false)

class TestKeyboardPath : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void learnerWorksThroughASectionWithTheKeyboardAlone();

private:
    std::unique_ptr<LearnerFolder> m_work;
    std::deque<SectionFixture> m_sections;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestKeyboardPath::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestKeyboardPath::init()
{
    SolutionRegistry::resetForTests();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    m_work = std::make_unique<LearnerFolder>(QString());
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("Settings.json")), typedNamesSettings));
    m_answerer = std::make_unique<ModalAnswerer>();
}

void TestKeyboardPath::cleanup()
{
    m_answerer.reset();
    m_sections.clear();
    m_work.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestKeyboardPath::learnerWorksThroughASectionWithTheKeyboardAlone()
{
    SectionFixture& fixture
        = m_sections.emplace_back(m_work->filePath(QStringLiteral("sections/a")), QStringLiteral("Этика"));
    fixture.addCase(QStringLiteral("A1"));
    fixture.addCase(QStringLiteral("A2"));
    QVERIFY(fixture.section.save());
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(foundSections(window).size(), 1);

    // The login: the surname, the name, Return.
    auto* surname = window.findChild<QLineEdit*>(QStringLiteral("surnameEdit"));
    QTRY_VERIFY(surname->isVisible());
    TAB_TO(surname);
    typeText(focused(), QStringLiteral("Иванов"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), window.findChild<QLineEdit*>(QStringLiteral("firstNameEdit")));
    typeText(focused(), QStringLiteral("Иван"));
    press(Qt::Key_Return);
    QCOMPARE(SolutionRegistry::currentUser(), QStringLiteral("Иванов Иван"));
    waitForSharedFolder(window);

    // The section's entry, then its instruction's button.
    TAB_TO(sectionEntries(window).first()->findChild<QPushButton*>(QStringLiteral("enterButton")));
    press(Qt::Key_Space);
    TrainingForm* const form = currentForm(window);
    QVERIFY(form != nullptr);
    TAB_TO(form->findChild<QPushButton*>(QStringLiteral("startButton")));
    press(Qt::Key_Space);

    // The first case opens with the answer at hand; one Tab leads to "Ввести ответ".
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("QuestionPage"));
    auto* answer = shownPageOf(*form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"));
    QCOMPARE(focused(), answer);
    typeText(focused(), QStringLiteral("Мой ответ"));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), shownPageOf(*form)->findChild<QPushButton*>(QStringLiteral("enterButton")));
    press(Qt::Key_Space);
    settleSharedWork();

    // The mentor's answer can be read (its document takes the focus), then on to the next case.
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("MentorAnswerPage"));
    TAB_TO(shownPageOf(*form)->findChild<QTextBrowser*>(QStringLiteral("answerBrowser")));
    press(Qt::Key_Down);
    TAB_TO(shownPageOf(*form)->findChild<QPushButton*>(QStringLiteral("nextButton")));
    press(Qt::Key_Space);
    QCOMPARE(caseListOf(*form)->currentItem(), caseItemOf(*form, QStringLiteral("A2")));
    QCOMPARE(shownPageOf(*form)->objectName(), QStringLiteral("QuestionPage"));

    // The list of cases moves with the arrows.
    TAB_TO(caseListOf(*form));
    press(Qt::Key_Up);
    QCOMPARE(caseListOf(*form)->currentItem(), caseItemOf(*form, QStringLiteral("A1")));
    QCOMPARE(shownPageOf(*form)->findChild<QTextEdit*>(QStringLiteral("answerEdit"))->toPlainText(),
        QStringLiteral("Мой ответ"));

    // Ctrl+W closes the section, Ctrl+Q the window.
    press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(tabsOf(window)->count(), 1);
    QCOMPARE(focused(), tabsOf(window)->tabBar());
    press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QVERIFY(m_answerer->boxes().isEmpty());
}

QTEST_MAIN(TestKeyboardPath)
#include "tst_keyboardpath.moc"
