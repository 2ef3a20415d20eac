/*
 * Builds the login form, the main window and the pages of a section, shows them and fails when an
 * object that can take the focus has no name. Each test sets up its state through files, global
 * settings or the learner fixture, brings up the widget, and leaves the search to
 * unnamedFocusableObjects. The settings and the solution registry are global to the process, so
 * they are put back after each test.
 */
#include "groupregistry.h"
#include "jsonfile.h"
#include "loginform.h"
#include "mainwindow.h"
#include "mentoranswerpage.h"
#include "questionpage.h"
#include "settings.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "accessibletree.h"
#include "fixtures.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QApplication>
#include <QJsonObject>
#include <QTest>
#include <memory>

// What a screen reader finds in each window and page of the client: every object that can take
// the keyboard focus has a name and a role that says what it is.
namespace {

// The login test writes this so that the form which offers names from a group has a group to show.
QByteArray const groupsFile = R"({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики", "userNames": ["Волков"]}
]})";

} // namespace

// Fails with the list of what is unnamed.
#define VERIFY_EVERY_CONTROL_NAMED(root)                                                                     \
    do {                                                                                                     \
        QStringList const unnamed = unnamedFocusableObjects(root);                                           \
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));                         \
    } while (false)

// Qt Test runs init and cleanup around every test function and every data row, so no row sees the
// learner or the registry of the one before.
class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginPageNamesEveryControl_data();
    void loginPageNamesEveryControl();
    void mainWindowNamesEveryControl();
    void sectionPagesNameEveryControl_data();
    void sectionPagesNameEveryControl();

private:
    // Lives from init to cleanup. A pointer, so that it can be built after the registry is reset
    // and destroyed before the settings are.
    std::unique_ptr<LearnerWithSection> m_learner;
};

void TestAccessibleNames::initTestCase()
{
    // A test closes its window on return; without this Qt would take the last closed window as a
    // reason to quit while tests are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestAccessibleNames::init()
{
    // The reset comes before the new learner, so that it does not wipe what the fixture sets up.
    SolutionRegistry::resetForTests();
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Первый"));
}

void TestAccessibleNames::cleanup()
{
    m_learner.reset();
    // Drops the values that a test read from its own Settings.json, which would otherwise carry
    // over to the next test.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestAccessibleNames::loginPageNamesEveryControl_data()
{
    // The login type travels as an int, so the enum needs no registration as a meta type. QFETCH
    // must name the same type as the column.
    QTest::addColumn<int>("loginType");
    QTest::newRow("a login typed in") << int(Login);
    QTest::newRow("a surname and a name typed in") << int(FirstNameAndSurname);
    QTest::newRow("a name chosen from a group") << int(OnlyFromGroup);
}

void TestAccessibleNames::loginPageNamesEveryControl()
{
    QFETCH(int, loginType);
    QJsonObject stored;
    stored.insert(QStringLiteral("loginType"), loginTypeName(loginType));
    stored.insert(QStringLiteral("sectionsPath"), QStringLiteral("sections"));
    // Both files must exist before readSettings and loadGroups run, and the form comes after them,
    // since applySettings sets it up for the login type just read.
    QVERIFY(writeJSON(QStringLiteral("Settings.json"), stored));
    QVERIFY(writeFile(QStringLiteral("localData/Groups.json"), groupsFile));
    readSettings();
    GroupRegistry::loadGroups();
    LoginForm form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.applySettings();

    // The macro uses QVERIFY2, which returns from the function it stands in; called in a helper
    // function it would end only the helper, and the test would go on.
    VERIFY_EVERY_CONTROL_NAMED(&form);
}

void TestAccessibleNames::mainWindowNamesEveryControl()
{
    QVERIFY(writeFile(QStringLiteral("Settings.json"),
        R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})"));
    m_learner->fixture.addCase(QStringLiteral("Урок"));
    // Saved before the window is made, because the window has to find the section on disk by
    // itself.
    QVERIFY(m_learner->fixture.section.save());
    MainWindow window;
    window.show();
    // Retries while events are processed, so the list of sections may fill after the window is
    // shown.
    QTRY_COMPARE(foundSections(window).size(), 1);
    VERIFY_EVERY_CONTROL_NAMED(&window);

    // The second check below covers what appears only after logging in and opening the section.
    logInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    openEntry(window, 0);
    QVERIFY(currentForm(window) != nullptr);

    VERIFY_EVERY_CONTROL_NAMED(&window);
}

void TestAccessibleNames::sectionPagesNameEveryControl_data()
{
    QTest::addColumn<QString>("page");
    // The strings choose the branch in the test. One that matches no branch falls through to the
    // question page, so a misspelt key would pass unnoticed as a second test of that page.
    QTest::newRow("the section's form with its instruction") << QStringLiteral("form");
    QTest::newRow("a case's question") << QStringLiteral("question");
    QTest::newRow("a case's entered answer") << QStringLiteral("entered");
    QTest::newRow("the mentor's answer") << QStringLiteral("mentor");
    QTest::newRow("the total page") << QStringLiteral("total");
}

void TestAccessibleNames::sectionPagesNameEveryControl()
{
    QFETCH(QString, page);
    Case const c = m_learner->fixture.addCase(QStringLiteral("Урок"));
    Section const& section = m_learner->fixture.section;
    // Held as a plain widget so that showing and checking are the same for all pages. Each branch
    // finishes the calls that need the real type before it moves the page in here.
    std::unique_ptr<QWidget> shown;
    if (page == QLatin1String("form")) {
        auto form = std::make_unique<TrainingForm>();
        QVERIFY(form->setSection(section));
        shown = std::move(form);
    } else if (page == QLatin1String("mentor")) {
        auto mentor = std::make_unique<MentorAnswerPage>();
        QVERIFY(mentor->setCase(section, c));
        shown = std::move(mentor);
    } else if (page == QLatin1String("total")) {
        auto total = std::make_unique<TotalPage>();
        total->setSection(section);
        shown = std::move(total);
    } else {
        auto question = std::make_unique<QuestionPage>();
        QVERIFY(question->setCase(section, c));
        // The entered answer is the same page after its answer is locked, so it differs from the
        // "question" row in this call only.
        if (page == QLatin1String("entered"))
            question->lockAnswer();
        shown = std::move(question);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    VERIFY_EVERY_CONTROL_NAMED(shown.get());
}

// Supplies main with a QApplication. The moc file is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
