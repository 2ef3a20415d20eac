#include "feedbackregistry.h"
#include "groupregistry.h"
#include "mainwindow.h"
#include "sectionanswers.h"
#include "settings.h"
#include "sharedqueue.h"
#include "sharedsyncbar.h"
#include "solutionregistry.h"
#include "startup.h"
#include "totalpage.h"
#include "trainingform.h"

#include "fixtures.h"
#include "formdriver.h"
#include "loopwatch.h"
#include "modalanswerer.h"
#include "slowshare.h"
#include "testfiles.h"
#include "windowdriver.h"
#include "workingfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QProcess>
#include <QPushButton>
#include <QRegExp>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using SolutionRegistry::Local;

namespace {

QString const user = QStringLiteral("Иванов Иван");
QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
QString const sharedFailed
    = QStringLiteral("Не удалось сохранить ответ на сервере. Нет доступа к папке для ответов.");
QString const sharedFailedSavedLocally = sharedFailed + QStringLiteral(" Ответ был сохранен локально.");
// The window must answer within this, whatever the shared folder does. Only the loop is watched,
// from the end of the learner's action: the local work done in it is no wait on the share. It
// stays below one call on the slow share (shareDelayMs), so that a single such call on the
// window's thread fails it, and leaves room for the local saves of a loaded machine.
constexpr qint64 longestAllowedGapMs = 320;
// The window's first show lays out and paints on a loaded machine for a few hundred milliseconds;
// a wait on a hanging share there would last the whole groups' timeout (3 s) or more.
qint64 const longestFirstShowGapMs = 1500;
// Each call on a slow share takes this long, so that one made on the window's thread shows as a
// gap well beyond the allowed one.
constexpr int shareDelayMs = 400;
static_assert(longestAllowedGapMs < shareDelayMs, "a call on the share must show as a gap too long");
// How long the loop is watched while the share hangs.
int const watchedMs = 1000;
// The learner's action itself does its local work (stores, the next page) at once; this is long
// enough for that on a loaded machine and far shorter than the share's work it must not wait for.
qint64 const longestActionMs = 1500;

// Runs the learner's action and gives how long it took. An action that waited on a hanging share
// would never end: the share is let go after a while so that it ends, late, and fails the check.
qint64 timedAction(std::function<void()> const& action)
{
    std::atomic<bool> done { false };
    std::thread guard([&done]() {
        for (int waited = 0; waited < 3 * longestActionMs && !done.load(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load())
            SlowShare::release();
    });
    QElapsedTimer timer;
    timer.start();
    action();
    qint64 const elapsed = timer.elapsed();
    done.store(true);
    guard.join();
    return elapsed;
}

#define VERIFY_QUICK(action)                                                                                 \
    do {                                                                                                     \
        qint64 const tookMs = timedAction([&]() { action; });                                                \
        QVERIFY2(tookMs < longestActionMs, qPrintable(QStringLiteral(#action " took %1 ms").arg(tookMs)));   \
    } while (false)

enum class Fault { Failing, Hanging };

// What the shared folder does in a test of the status line.
enum class ShareCondition { Working, FailingAfterLogin, UnreachableAtLogin };

// Set in the environment of the test's own executable run as a learner's client: the working
// folder that the parent laid out.
char const* const exitChildVariable = "KVK_SLOWSHARE_EXIT_CHILD";

QString transferState(TrainingForm& form)
{
    auto* total = form.findChild<TotalPage*>();
    if (total == nullptr)
        return QStringLiteral("no total page");
    return total->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QString plainTextOf(QString const& htmlPath)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(fileBytes(htmlPath)));
    return document.toPlainText();
}

// The one solution file of the user's folder under `place`, opened; invalid when there is none.
Solution solutionOnDisk(QString const& place)
{
    QDirIterator files(place + QLatin1Char('/') + user, { QStringLiteral("*.kvsol") }, QDir::Files,
        QDirIterator::Subdirectories);
    Solution solution;
    if (!files.hasNext())
        return solution;
    QFileInfo const file(files.next());
    solution.dirPath = file.path();
    solution.fileName = file.fileName();
    return solution.open() ? solution : Solution();
}

// Whether the solution holds a final answer to `c` whose document says `text`.
bool holdsFinal(Solution const& solution, Case const& c, QString const& text)
{
    Answer const answer = solution.answer(c);
    return answer.isFinal() && plainTextOf(solution.dir().absoluteFilePath(answer.fileName)) == text;
}

QByteArray const localGroups = R"json({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики (местная)", "userNames": ["Абрамов"]},
    {"id": "{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}", "name": "Историки", "userNames": ["Быкова"]}
]})json";

QByteArray const sharedGroups = R"({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики", "userNames": ["Волков"]},
    {"id": "{c3a5e7f9-1b2d-4e6f-8a0c-2e4f6a8c0e12}", "name": "Художники", "userNames": ["Гусев"]}
]})";

QStringList groupNames(QList<Group> const& groups)
{
    QStringList names;
    for (Group const& group : groups)
        names << group.name;
    return names;
}

// The groups the login form offers, without its prompt and its "out of the list" entry.
QStringList offeredGroups(MainWindow const& window)
{
    auto* box = window.findChild<QComboBox*>(QStringLiteral("groupNameComboBox"));
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemData(i).toUuid().isNull())
            names << box->itemText(i);
    return names;
}

void logInOutOfTheList(MainWindow& window)
{
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("notInListButton")), Qt::LeftButton);
    submitLogInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ShareCondition)

class TestSlowSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginAgreesASlowSharedFolderWhileTheWindowAnswers();
    void sectionWaitsForTheAgreementUntilTheLearnerWorksWithoutTheSharedFolder();
    void sectionOpenedDuringTheAgreementIsAgreedBeforeTheOthers();
    void sectionOpenedAtTheLoginWaitsOnlyForItsOwnSolution();
    void sectionOpenedAtTheLoginCostsTheSameWhateverTheNumberOfSections_data();
    void sectionOpenedAtTheLoginCostsTheSameWhateverTheNumberOfSections();
    void sectionAgreedAgainOnTheSameComputerCostsAFewOperationsPerDocument_data();
    void sectionAgreedAgainOnTheSameComputerCostsAFewOperationsPerDocument();
    void startUpOverAHangingSharedFolderOffersTheLocalGroupsAndWorksWithoutIt();
    void startUpOverAHangingSectionsFolderShowsTheLoginAndFillsTheListOnceItAnswers();
    void startUpOverAnAnsweringSharedFolderMergesTheGroupsAndLearnsTheAnswerType_data();
    void startUpOverAnAnsweringSharedFolderMergesTheGroupsAndLearnsTheAnswerType();
    void enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported_data();
    void enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported();
    void transferShowsItIsRunningAndCompletesTheSharedCopyOnceTheShareIsBack();
    void readOnlyShareCostsAFewOperationsPerStore_data();
    void readOnlyShareCostsAFewOperationsPerStore();
    void listOfSectionsSaysWhereTheEnteredAnswersAre_data();
    void listOfSectionsSaysWhereTheEnteredAnswersAre();
    void closingTheWindowWaitsForAStoreInTimeButNotForOneOverdue();
    void storeQueuedBehindAHangingOneIsNotReportedBeforeItRuns();
    void storedAnswerTakesItsVersionFromTheSharedCopy_data();
    void storedAnswerTakesItsVersionFromTheSharedCopy();
    void programEndsAtOnceWhileAStoreHangsInTheSystem();
    void sectionOpensWithItsFeedbackWhileTheReadOfTheSharedFeedbackHangs();
    void failingShareTakesNoFeedbackAway();

private:
    QString sharedPath() const { return m_learner->work.filePath(QStringLiteral("shared")); }
    void logIn();
    std::unique_ptr<TrainingForm> openForm();
    // A settings file and the section file on disk, for the tests that start the whole window.
    void layOutTraining();
    QString sharedRootPath() const { return m_learner->work.filePath(QStringLiteral("server")); }
    // The training of layOutTraining with a shared folder holding the shared groups file and
    // the solutions folder "solutions" (made only when `withSolutions`), and the local groups.
    void layOutTrainingInASharedFolder(bool withSolutions);
    // `count` sections of `caseCount` cases, each with a file of its own name and a shared
    // solution holding a final answer to every case.
    QList<Section> shareSolutionsOf(int count, int caseCount);
    // `count` sections of one case each, "Раздел i" with the entered answer "Ответ i" in the share.
    bool shareOneAnswerEach(int count, QList<Section>& sections, QList<Case>& cases);
    // The child's part: the whole client over the working folder `folder`, driven from its own
    // event loop, the share hanging when the window closes.
    void runClientClosedWhileTheShareHangs(QString const& folder);

    std::unique_ptr<LearnerWithSection> m_learner;
    std::unique_ptr<ModalAnswerer> m_answerer;
};

void TestSlowSharedFolder::init()
{
    SolutionRegistry::resetForTests();
    m_learner = std::make_unique<LearnerWithSection>(QStringLiteral("Основы"), user);
    m_answerer = std::make_unique<ModalAnswerer>();
    QVERIFY(QDir().mkpath(sharedPath()));
}

void TestSlowSharedFolder::cleanup()
{
    SlowShare::stop();
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    SectionAnswers::setSharedStoreTimeoutForTests(15000);
    m_answerer.reset();
    m_learner.reset();
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    SolutionRegistry::resetForTests();
}

void TestSlowSharedFolder::logIn()
{
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
    settings().solutionsPath = sharedPath();
    settings().solutionsDirExists = true;
    QVERIFY(loadBothPlaces());
    QVERIFY(SolutionRegistry::isSharedAvailable());
}

std::unique_ptr<TrainingForm> TestSlowSharedFolder::openForm()
{
    auto form = std::make_unique<TrainingForm>();
    form->resize(900, 600);
    form->show();
    if (!form->setSection(m_learner->fixture.section))
        return nullptr;
    return form;
}

void TestSlowSharedFolder::layOutTraining()
{
    QVERIFY(m_learner->fixture.section.save());
    QVERIFY(writeFile(QStringLiteral("Settings.json"),
        QStringLiteral(R"({ "loginType": "FirstNameAndSurname", "sectionsPath": "sections",
                            "solutionsPath": "%1" })")
            .arg(sharedPath())
            .toUtf8()));
}

void TestSlowSharedFolder::layOutTrainingInASharedFolder(bool withSolutions)
{
    QVERIFY(m_learner->fixture.section.save());
    QVERIFY(QDir().mkpath(sharedRootPath()));
    if (withSolutions)
        QVERIFY(QDir().mkpath(sharedRootPath() + QStringLiteral("/solutions")));
    QVERIFY(writeFile(sharedRootPath() + QStringLiteral("/Groups.json"), sharedGroups));
    QVERIFY(writeFile(QStringLiteral("localData/Groups.json"), localGroups));
    QVERIFY(writeFile(QStringLiteral("Settings.json"),
        QStringLiteral(R"({ "loginType": "FirstNameAndSurname", "sectionsPath": "sections",
                            "solutionsPath": "%1/solutions", "groupsPath": "%1/Groups.json" })")
            .arg(sharedRootPath())
            .toUtf8()));
}

// Every shared answer reaches the local folder, step by step, and no step blocks the window.
void TestSlowSharedFolder::loginAgreesASlowSharedFolderWhileTheWindowAnswers()
{
    QList<Section> sections;
    QList<Case> cases;
    logIn();
    // Few sections: each of their calls on the share takes its long delay.
    QVERIFY(shareOneAnswerEach(2, sections, cases));
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    SlowShare::setDelay(shareDelayMs);
    QList<QPair<int, int>> steps;
    bool finished = false;

    VERIFY_QUICK(SolutionRegistry::startLoading(
        [&steps](int done, int total) {
            steps.append({ done, total });
        },
        [&finished]() { finished = true; }));
    // Watched from here: the local place is read at once, in the call; only the share goes behind.
    LoopWatch const watch;

    QVERIFY(SolutionRegistry::isLoadingShared());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(SlowShare::operations() > 0);
    QCOMPARE(steps.first(), qMakePair(0, 2));
    QCOMPARE(steps.last(), qMakePair(2, 2));
    for (int i = 0; i < sections.size(); ++i)
        QVERIFY(holdsFinal(SolutionRegistry::solutionFor(Local, sections.at(i)), cases.at(i),
            QStringLiteral("Ответ %1").arg(i)));
}

// The learner opens the last section while the first is being agreed: it goes next, and the
// others wait behind it.
void TestSlowSharedFolder::sectionOpenedDuringTheAgreementIsAgreedBeforeTheOthers()
{
    QList<Section> sections;
    QList<Case> cases;
    logIn();
    QVERIFY(shareOneAnswerEach(4, sections, cases));
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    int agreedSoFar = -1;
    bool finished = false;
    // The share stops answering once the first section is agreed, before the second begins.
    SolutionRegistry::startLoading(
        [&agreedSoFar](int done, int) {
            agreedSoFar = done;
            if (done == 1)
                SlowShare::hang();
        },
        [&finished]() { finished = true; });
    QTRY_COMPARE_WITH_TIMEOUT(agreedSoFar, 1, 20000);
    QVERIFY(SlowShare::waitUntilBlocked(5000));
    Section const last = sections.last();
    QVERIFY(!SolutionRegistry::isAgreed(last.id));
    int agreedBeforeLast = -1;
    bool thirdWaits = false;
    bool lastHeld = false;

    SolutionRegistry::agreeFirst(last, [&]() {
        agreedBeforeLast = agreedSoFar;
        thirdWaits = !SolutionRegistry::isAgreed(sections.at(2).id);
        lastHeld
            = holdsFinal(SolutionRegistry::solutionFor(Local, last), cases.last(), QStringLiteral("Ответ 3"));
    });
    SlowShare::release();

    QTRY_VERIFY_WITH_TIMEOUT(agreedBeforeLast >= 0, 20000);
    // The first, the second (under way when the last was asked for), then the last: the third of
    // four still waits.
    QCOMPARE(agreedBeforeLast, 3);
    QVERIFY(thirdWaits);
    QVERIFY(lastHeld);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(SolutionRegistry::isAgreed(sections.at(2).id));
    QVERIFY(holdsFinal(
        SolutionRegistry::solutionFor(Local, sections.at(2)), cases.at(2), QStringLiteral("Ответ 2")));
}

// Asked for at once after the login, the last section waits for the listing of the shared user
// folder and the reading of its own solution folder only, not for the other solutions.
void TestSlowSharedFolder::sectionOpenedAtTheLoginWaitsOnlyForItsOwnSolution()
{
    QList<Section> sections;
    QList<Case> cases;
    logIn();
    int const sectionCount = 8;
    for (int i = 0; i < sectionCount; ++i) {
        SectionFixture fixture(m_learner->work.filePath(QStringLiteral("sections/s%1").arg(i)),
            QStringLiteral("Раздел %1").arg(i));
        // Each section file of its own name, as an organiser makes them: its solution folders
        // bear that name.
        fixture.section.filePath
            = m_learner->work.filePath(QStringLiteral("sections/s%1/Раздел %1.kvs").arg(i));
        cases.append(fixture.addCase(QStringLiteral("Кейс")));
        sections.append(fixture.section);
        QVERIFY(storeSharedAnswer(
            fixture.section, cases.last(), htmlDocument(QStringLiteral("Ответ %1").arg(i)), FinalVersion));
    }
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    bool finished = false;
    long long opensWhenAgreed = -1;
    bool othersWait = false;
    bool lastHeld = false;

    SolutionRegistry::startLoading(nullptr, [&finished]() { finished = true; });
    SolutionRegistry::agreeFirst(sections.last(), [&]() {
        opensWhenAgreed = SlowShare::operations(SlowShare::Kind::Open);
        othersWait = std::none_of(sections.cbegin(), sections.cend() - 1,
            [](Section const& other) { return SolutionRegistry::isAgreed(other.id); });
        lastHeld = holdsFinal(
            SolutionRegistry::solutionFor(Local, sections.last()), cases.last(), QStringLiteral("Ответ 7"));
    });

    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(othersWait);
    QVERIFY(lastHeld);
    long long const opensInAll = SlowShare::operations(SlowShare::Kind::Open);
    // Each of the other seven solution folders is opened and its solution file read later.
    QVERIFY2(opensWhenAgreed + 2 * (sectionCount - 1) <= opensInAll,
        qPrintable(QStringLiteral("%1 of %2").arg(opensWhenAgreed).arg(opensInAll)));
    for (int i = 0; i < sectionCount; ++i)
        QVERIFY(holdsFinal(SolutionRegistry::solutionFor(Local, sections.at(i)), cases.at(i),
            QStringLiteral("Ответ %1").arg(i)));
}

bool TestSlowSharedFolder::shareOneAnswerEach(int count, QList<Section>& sections, QList<Case>& cases)
{
    for (int i = 0; i < count; ++i) {
        SectionFixture fixture(m_learner->work.filePath(QStringLiteral("sections/s%1").arg(i)),
            QStringLiteral("Раздел %1").arg(i));
        cases.append(fixture.addCase(QStringLiteral("Кейс")));
        sections.append(fixture.section);
        if (!storeSharedAnswer(
                fixture.section, cases.last(), htmlDocument(QStringLiteral("Ответ %1").arg(i)), FinalVersion))
            return false;
    }
    return true;
}

QList<Section> TestSlowSharedFolder::shareSolutionsOf(int count, int caseCount)
{
    QList<Section> sections;
    for (int i = 0; i < count; ++i) {
        QString const folder = QStringLiteral("sections/s%1").arg(i);
        SectionFixture fixture(m_learner->work.filePath(folder), QStringLiteral("Раздел %1").arg(i));
        fixture.section.filePath = m_learner->work.filePath(folder + QStringLiteral("/Раздел %1.kvs").arg(i));
        for (int c = 0; c < caseCount; ++c) {
            Case const added = fixture.addCase(QStringLiteral("Кейс %1").arg(c));
            if (!storeSharedAnswer(
                    fixture.section, added, htmlDocument(QStringLiteral("Ответ")), FinalVersion))
                return {};
        }
        sections.append(fixture.section);
    }
    return sections;
}

void TestSlowSharedFolder::sectionOpenedAtTheLoginCostsTheSameWhateverTheNumberOfSections_data()
{
    QTest::addColumn<int>("sectionCount");
    QTest::addColumn<int>("caseCount");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("5 sections of 5 cases on a share of 5 ms") << 5 << 5 << 5;
    QTest::newRow("20 sections of 5 cases on a share of 5 ms") << 20 << 5 << 5;
    QTest::newRow("20 sections of 5 cases on a share of 50 ms") << 20 << 5 << 50;
    QTest::newRow("5 sections of 20 cases on a share of 5 ms") << 5 << 20 << 5;
}

// The learner logs in on a new computer and opens the last section at once. What that section
// waits for is the listing of the shared user folder, the reading of its own solution folder and
// its own agreement: the same, however many other solutions the share holds, and a few operations
// per document. The time is printed for the record, not checked.
void TestSlowSharedFolder::sectionOpenedAtTheLoginCostsTheSameWhateverTheNumberOfSections()
{
    QFETCH(int, sectionCount);
    QFETCH(int, caseCount);
    QFETCH(int, delayMs);
    logIn();
    QList<Section> const sections = shareSolutionsOf(sectionCount, caseCount);
    QCOMPARE(sections.size(), sectionCount);
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    SlowShare::setDelay(delayMs);
    long long operationsWhenAgreed = -1;
    qint64 agreedAfterMs = -1;
    QElapsedTimer sinceLogin;
    sinceLogin.start();

    SolutionRegistry::startLoading(nullptr, nullptr);
    SolutionRegistry::agreeFirst(sections.last(), [&]() {
        agreedAfterMs = sinceLogin.elapsed();
        operationsWhenAgreed = SlowShare::operations();
    });
    QTRY_VERIFY_WITH_TIMEOUT(operationsWhenAgreed >= 0, 60000);
    SolutionRegistry::workWithoutShared();
    SlowShare::stop();

    std::printf("opening the last of %d sections of %d cases on a share of %d ms per operation: "
                "%lld operations, %lld ms\n",
        sectionCount, caseCount, delayMs, operationsWhenAgreed, static_cast<long long>(agreedAfterMs));
    // The listing of the user folder and the reading of the section's solution file and of the
    // feedback file beside it take about twenty; each document is opened, looked at, read and closed in the
    // shared folder held open (five), once: the checks of a lost document, a tie and a torn shared text go by
    // what that read found.
    long long const bound = 20 + 6 * caseCount;
    QVERIFY2(operationsWhenAgreed <= bound, qPrintable(QString::number(operationsWhenAgreed)));
}

void TestSlowSharedFolder::sectionAgreedAgainOnTheSameComputerCostsAFewOperationsPerDocument_data()
{
    QTest::addColumn<int>("caseCount");
    QTest::newRow("a section of 5 cases") << 5;
    QTest::newRow("a section of 20 cases") << 20;
}

// The learner logs in again on the computer whose local copy agrees with the shared one: nothing
// is staged, but the shared documents are looked at for a lost one, a tie and a torn text.
void TestSlowSharedFolder::sectionAgreedAgainOnTheSameComputerCostsAFewOperationsPerDocument()
{
    QFETCH(int, caseCount);
    logIn();
    QList<Section> const sections = shareSolutionsOf(1, caseCount);
    QCOMPARE(sections.size(), 1);
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    QVERIFY(loadBothPlaces());
    QCOMPARE(SolutionRegistry::solutionAt(SolutionRegistry::Local, sections.first().id).finalAnswersNum(),
        caseCount);
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    long long operationsWhenAgreed = -1;

    SolutionRegistry::startLoading(nullptr, nullptr);
    SolutionRegistry::agreeFirst(
        sections.first(), [&operationsWhenAgreed]() { operationsWhenAgreed = SlowShare::operations(); });
    QTRY_VERIFY_WITH_TIMEOUT(operationsWhenAgreed >= 0, 60000);
    SolutionRegistry::workWithoutShared();
    SlowShare::stop();

    std::printf("agreeing again a section of %d cases: %lld operations\n", caseCount, operationsWhenAgreed);
    // About twenty for the listing and the solution file, three for the mentor's feedback file
    // beside it; each document is looked at once when staged, then opened, looked at, read and
    // closed once in the shared folder held open for the check of a torn text (six).
    long long const bound = 23 + 6 * caseCount;
    QVERIFY2(operationsWhenAgreed <= bound, qPrintable(QString::number(operationsWhenAgreed)));
}

// A share that hangs at the login: the section opens only when the learner gives the share up;
// what the share's job finds afterwards changes nothing.
void TestSlowSharedFolder::sectionWaitsForTheAgreementUntilTheLearnerWorksWithoutTheSharedFolder()
{
    Case const first = m_learner->fixture.addCase(QStringLiteral("Первый"));
    m_learner->fixture.addCase(QStringLiteral("Второй"));
    logIn();
    QVERIFY(storeSharedAnswer(
        m_learner->fixture.section, first, htmlDocument(QStringLiteral("С сервера")), FinalVersion));
    SolutionRegistry::resetForTests();
    layOutTraining();
    MainWindow window;
    window.show();
    // The settings are read first: they only say whether the folder is there.
    QTRY_COMPARE(foundSections(window).size(), 1);
    SlowShare::start(sharedPath());
    SlowShare::hang();
    submitLogInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    auto* bar = window.findChild<SharedSyncBar*>();
    QVERIFY(SlowShare::waitUntilBlocked(5000));

    VERIFY_QUICK(openEntry(window, 0));
    LoopWatch const watch;
    QTest::qWait(watchedMs);

    QVERIFY(currentForm(window) == nullptr);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("sharedSyncLabel"))->text(),
        QStringLiteral("Загрузка ваших ответов из сетевой папки..."));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("sharedSyncWaitLabel"))->text(),
        QStringLiteral("Раздел откроется, как только синхронизация закончится."));
    QVERIFY(bar->findChild<QLabel*>(QStringLiteral("sharedSyncWaitLabel"))->isVisible());
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));

    auto* withoutShared = bar->findChild<QPushButton*>(QStringLiteral("workWithoutSharedButton"));
    QCOMPARE(withoutShared->text(), QStringLiteral("Работать без сетевой папки"));
    QTest::mouseClick(withoutShared, Qt::LeftButton);
    QTRY_VERIFY(currentForm(window) != nullptr);
    QVERIFY(bar->isHidden());
    TrainingForm& form = *currentForm(window);
    m_answerer->answer(QMessageBox::Ok);
    typeIntoCase(form, QStringLiteral("Второй"), QStringLiteral("Только локально"));
    VERIFY_QUICK(clickOnShownPage(form, QStringLiteral("enterButton")));
    // The share given up is not asked and its store is no failure: the answer stays local, as
    // with no shared folder, while the login's job still hangs.
    LoopWatch const afterEntering;
    QVERIFY(SlowShare::waitUntilBlocked(1000));
    QTest::qWait(watchedMs);
    QVERIFY2(m_answerer->boxes().isEmpty(), qPrintable(m_answerer->boxes().value(0).text));
    QCOMPARE(shownPageName(form), QStringLiteral("MentorAnswerPage"));
    QVERIFY2(afterEntering.longestGapMs() < longestAllowedGapMs,
        qPrintable(QString::number(afterEntering.longestGapMs())));

    SlowShare::release();
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    Solution const local = SolutionRegistry::solutionFor(Local, m_learner->fixture.section);
    QVERIFY(!local.answer(first).isValid());
    QVERIFY(!QFileInfo::exists(local.dir().absoluteFilePath(first.answerFileName)));
    QCOMPARE(local.finalAnswersNum(), 1);
    QVERIFY(!SolutionRegistry::isSharedAvailable());
}

// A server that hangs before the window is up: the login page comes with the local groups after a
// bounded wait; the login's loading waits behind the groups' read until the learner gives the
// share up, and then the answers stay local as with no shared folder.
void TestSlowSharedFolder::startUpOverAHangingSharedFolderOffersTheLocalGroupsAndWorksWithoutIt()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    layOutTrainingInASharedFolder(true);
    SlowShare::start(sharedRootPath());
    SlowShare::hang();
    MainWindow window;
    std::unique_ptr<LoopWatch> watch;

    // A start-up that waited on the share would never end: the share is let go late then.
    qint64 const startingUpMs = timedAction([&]() {
        window.show();
        watch = std::make_unique<LoopWatch>();
        QTRY_VERIFY_WITH_TIMEOUT(!offeredGroups(window).isEmpty(), 4000);
    });
    QVERIFY2(startingUpMs < 4000, qPrintable(QString::number(startingUpMs)));
    QVERIFY2(
        watch->longestGapMs() < longestFirstShowGapMs, qPrintable(QString::number(watch->longestGapMs())));
    QStringList const local { QStringLiteral("Математики (местная)"), QStringLiteral("Историки") };
    QCOMPARE(offeredGroups(window), local);
    QCOMPARE(groupNames(GroupRegistry::groups()), local);
    QCOMPARE(foundSections(window).size(), 1);
    QVERIFY(SlowShare::waitUntilBlocked(1000));
    QByteArray const localCopy = fileBytes(QStringLiteral("localData/Groups.json"));
    QCOMPARE(groupNames(Group::load(QStringLiteral("localData/Groups.json"))), local);

    logInOutOfTheList(window);
    auto* bar = window.findChild<SharedSyncBar*>();
    VERIFY_QUICK(openEntry(window, 0));
    LoopWatch const afterLogin;
    QTest::qWait(watchedMs);
    QVERIFY(currentForm(window) == nullptr);
    QVERIFY(bar->findChild<QLabel*>(QStringLiteral("sharedSyncWaitLabel"))->isVisible());
    QVERIFY2(afterLogin.longestGapMs() < longestAllowedGapMs,
        qPrintable(QString::number(afterLogin.longestGapMs())));

    QTest::mouseClick(
        bar->findChild<QPushButton*>(QStringLiteral("workWithoutSharedButton")), Qt::LeftButton);
    QTRY_VERIFY(currentForm(window) != nullptr);
    TrainingForm& form = *currentForm(window);
    m_answerer->answer(QMessageBox::Ok);
    VERIFY_QUICK(typeAndEnter(form, QStringLiteral("A"), QStringLiteral("Ответ")));
    QTRY_COMPARE(transferState(form), QStringLiteral("createArchiveWidget"));
    QVERIFY2(m_answerer->boxes().isEmpty(), qPrintable(m_answerer->boxes().value(0).text));
    QVERIFY(holdsFinal(solutionOnDisk(settings().localDataPath()), a, QStringLiteral("Ответ")));

    // The late answers of the groups' read and of the loading change nothing.
    SlowShare::release();
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    QTest::qWait(50);
    QCOMPARE(fileBytes(QStringLiteral("localData/Groups.json")), localCopy);
    QCOMPARE(groupNames(GroupRegistry::groups()), local);
    QCOMPARE(settings().answerType(), int(LocalAnswers));
    QVERIFY(!SolutionRegistry::isSharedAvailable());
    QVERIFY(!solutionOnDisk(sharedRootPath() + QStringLiteral("/solutions")).isValid());
}

// The sections folder on a server that hangs: the window and its login page come at once, the
// list of sections stays empty meanwhile and fills when the folder answers.
void TestSlowSharedFolder::startUpOverAHangingSectionsFolderShowsTheLoginAndFillsTheListOnceItAnswers()
{
    layOutTraining();
    SlowShare::start(m_learner->work.filePath(QStringLiteral("sections")));
    SlowShare::hang();
    MainWindow window;
    std::unique_ptr<LoopWatch> watch;

    // A start-up that listed the folder on the window's thread would never end: the share is let
    // go late then.
    qint64 const startingUpMs = timedAction([&]() {
        window.show();
        watch = std::make_unique<LoopWatch>();
        QTRY_VERIFY_WITH_TIMEOUT(settings().sectionsPath == QStringLiteral("sections"), 4000);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.findChild<QLineEdit*>(QStringLiteral("surnameEdit"))->isVisible(), 4000);
    });
    QVERIFY2(startingUpMs < 4000, qPrintable(QString::number(startingUpMs)));
    QVERIFY2(
        watch->longestGapMs() < longestFirstShowGapMs, qPrintable(QString::number(watch->longestGapMs())));
    QVERIFY(SlowShare::waitUntilBlocked(1000));
    LoopWatch const whileHanging;
    QTest::qWait(watchedMs);
    QVERIFY2(whileHanging.longestGapMs() < longestAllowedGapMs,
        qPrintable(QString::number(whileHanging.longestGapMs())));
    QVERIFY(foundSections(window).isEmpty());

    SlowShare::release();
    QTRY_COMPARE_WITH_TIMEOUT(foundSections(window).size(), 1, 20000);
    QCOMPARE(foundSections(window).first().id, m_learner->fixture.section.id);
}

void TestSlowSharedFolder::startUpOverAnAnsweringSharedFolderMergesTheGroupsAndLearnsTheAnswerType_data()
{
    QTest::addColumn<bool>("withSolutions");
    QTest::addColumn<int>("answerType");
    QTest::newRow("a solutions folder that is there takes the answers to the share")
        << true << int(ServerAnswers);
    QTest::newRow("a solutions folder that is missing leaves the answers local")
        << false << int(LocalAnswers);
}

// A slow server that still answers within the wait: the groups and the answer type as without one.
void TestSlowSharedFolder::startUpOverAnAnsweringSharedFolderMergesTheGroupsAndLearnsTheAnswerType()
{
    QFETCH(bool, withSolutions);
    QFETCH(int, answerType);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    layOutTrainingInASharedFolder(withSolutions);
    SlowShare::start(sharedRootPath());
    SlowShare::setDelay(100);
    MainWindow window;
    window.show();

    QTRY_VERIFY_WITH_TIMEOUT(!offeredGroups(window).isEmpty(), 4000);
    QStringList const merged { QStringLiteral("Математики"), QStringLiteral("Историки"),
        QStringLiteral("Художники") };
    QCOMPARE(offeredGroups(window), merged);
    QCOMPARE(groupNames(Group::load(QStringLiteral("localData/Groups.json"))), merged);
    SlowShare::stop();
    logInOutOfTheList(window);
    waitForSharedFolder(window);
    QCOMPARE(settings().answerType(), answerType);
    openEntry(window, 0);
    TrainingForm* const form = currentForm(window);
    QVERIFY(form != nullptr);
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    QCOMPARE(transferState(*form),
        QString::fromLatin1(answerType == ServerAnswers ? "successWidget" : "createArchiveWidget"));
    QCOMPARE(solutionOnDisk(sharedRootPath() + QStringLiteral("/solutions")).answer(a).isFinal(),
        answerType == ServerAnswers);
}

void TestSlowSharedFolder::enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("a failing share: the warning comes once the store failed") << Fault::Failing;
    QTest::newRow("a hanging share: the warning comes when the store runs past its time") << Fault::Hanging;
}

// The next store merges the whole local solution, so the answer that did not get through goes
// with it.
void TestSlowSharedFolder::enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported()
{
    QFETCH(Fault, fault);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn();
    auto const form = openForm();
    QVERIFY(form);
    // A failing share answers within its time; a hanging one does not.
    SectionAnswers::setSharedStoreTimeoutForTests(fault == Fault::Failing ? 20000 : 1000);
    SlowShare::start(sharedPath());
    if (fault == Fault::Failing) {
        // A store that fails gives up at its first call: that one alone must outlast the action.
        SlowShare::setDelay(longestActionMs + shareDelayMs);
        SlowShare::setFailing(true);
    } else {
        SlowShare::hang();
    }
    m_answerer->answer(QMessageBox::Ok);
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Первый ответ"));

    VERIFY_QUICK(clickOnShownPage(*form, QStringLiteral("enterButton")));
    // The local store and the next page are made in the click; the loop is watched from its end,
    // while the store works on the share.
    LoopWatch const watch;

    QCOMPARE(shownPageName(*form), QStringLiteral("MentorAnswerPage"));
    QVERIFY(holdsFinal(solutionOnDisk(settings().localDataPath()), a, QStringLiteral("Первый ответ")));
    QVERIFY(m_answerer->boxes().isEmpty());
    if (fault == Fault::Hanging)
        QVERIFY(SlowShare::waitUntilBlocked(5000));
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes().size(), 1, 20000);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, saveErrorTitle);
    QCOMPARE(box.text, sharedFailedSavedLocally);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));

    SlowShare::release();
    SlowShare::stop();
    enterAnswer(*form, QStringLiteral("B"), QStringLiteral("Второй ответ"));

    // The late result of an overdue store is not reported again.
    QCOMPARE(m_answerer->boxes().size(), 1);
    Solution const shared = solutionOnDisk(sharedPath());
    QVERIFY(holdsFinal(shared, a, QStringLiteral("Первый ответ")));
    QVERIFY(holdsFinal(shared, b, QStringLiteral("Второй ответ")));
    QCOMPARE(transferState(*form), QStringLiteral("successWidget"));
}

void TestSlowSharedFolder::transferShowsItIsRunningAndCompletesTheSharedCopyOnceTheShareIsBack()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    logIn();
    auto const form = openForm();
    QVERIFY(form);
    SlowShare::start(sharedPath());
    SlowShare::setFailing(true);
    m_answerer->answer(QMessageBox::Ok);
    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(transferState(*form), QStringLiteral("transferErrorWidget"));
    SlowShare::setFailing(false);
    SlowShare::hang();

    VERIFY_QUICK(
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("transferButton")), Qt::LeftButton));
    LoopWatch const watch;
    QVERIFY(SlowShare::waitUntilBlocked(5000));
    QTest::qWait(watchedMs);

    QCOMPARE(transferState(*form), QStringLiteral("transferRunningWidget"));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("transferRunningLabel"))->text(),
        QStringLiteral("Ваши ответы передаются администратору..."));
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    SlowShare::release();
    QTRY_COMPARE(transferState(*form), QStringLiteral("successWidget"));
    QCOMPARE(m_answerer->boxes().size(), 1);
    QVERIFY(holdsFinal(solutionOnDisk(sharedPath()), a, QStringLiteral("Ответ")));
}

// Where no solution folder can be made, one refusal ends the search for a free name.
void TestSlowSharedFolder::listOfSectionsSaysWhereTheEnteredAnswersAre_data()
{
    QTest::addColumn<ShareCondition>("condition");
    QTest::addColumn<QString>("atLogin");
    QTest::addColumn<QString>("afterTwoAnswers");
    QString const sent = QStringLiteral("Все ответы переданы, \\d\\d:\\d\\d");
    QString const unreachable
        = QStringLiteral("Сетевая папка недоступна: ответы остаются на этом компьютере до следующего входа");
    QTest::newRow("a working share: every answer is sent") << ShareCondition::Working << sent << sent;
    QTest::newRow("a share failing after the login: two answers wait")
        << ShareCondition::FailingAfterLogin << sent
        << QStringLiteral("2 ответа ждут передачи — сетевая папка недоступна");
    QTest::newRow("a share unreachable at the login: the answers stay here")
        << ShareCondition::UnreachableAtLogin << unreachable << unreachable;
}

// The line under the list of sections, in the real window: after the login, and after two
// answers entered in a section.
void TestSlowSharedFolder::listOfSectionsSaysWhereTheEnteredAnswersAre()
{
    QFETCH(ShareCondition, condition);
    QFETCH(QString, atLogin);
    QFETCH(QString, afterTwoAnswers);
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    layOutTraining();
    MainWindow window;
    window.show();
    QTRY_COMPARE(foundSections(window).size(), 1);
    auto* line = window.findChild<QLabel*>(QStringLiteral("transferStatusLabel"));
    QVERIFY(line != nullptr);
    if (condition == ShareCondition::UnreachableAtLogin) {
        SlowShare::start(sharedPath());
        SlowShare::setFailing(true);
    }
    submitLogInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    QTRY_VERIFY_WITH_TIMEOUT(!line->isHidden(), 20000);
    QVERIFY2(QRegExp(atLogin).exactMatch(line->text()), qPrintable(line->text()));
    if (condition == ShareCondition::FailingAfterLogin) {
        SlowShare::start(sharedPath());
        SlowShare::setFailing(true);
    }
    openEntry(window, 0);
    QTRY_VERIFY(currentForm(window) != nullptr);
    TrainingForm& form = *currentForm(window);
    // A failing share warns once per answer.
    m_answerer->answer(QMessageBox::Ok);
    m_answerer->answer(QMessageBox::Ok);

    enterAnswer(form, QStringLiteral("A"), QStringLiteral("Первый"));
    enterAnswer(form, QStringLiteral("B"), QStringLiteral("Второй"));

    QTRY_VERIFY2(QRegExp(afterTwoAnswers).exactMatch(line->text()), qPrintable(line->text()));
    QVERIFY(!line->isHidden());
}

void TestSlowSharedFolder::readOnlyShareCostsAFewOperationsPerStore_data()
{
    QTest::addColumn<bool>("withSharedSolution");
    QTest::newRow("no shared solution yet: its folder cannot be made") << false;
    QTest::newRow("a shared solution there: its lock cannot be made") << true;
}

void TestSlowSharedFolder::readOnlyShareCostsAFewOperationsPerStore()
{
    QFETCH(bool, withSharedSolution);
    m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    settings().solutionsPath = sharedPath();
    if (withSharedSolution)
        QVERIFY(
            storeSharedAnswer(m_learner->fixture.section, b, htmlDocument(QStringLiteral("Черновик")), 1));
    logIn();
    auto const form = openForm();
    QVERIFY(form);
    SlowShare::start(sharedPath());
    SlowShare::setReadOnly(true);
    m_answerer->answer(QMessageBox::Ok);

    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Ответ"));

    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, sharedFailedSavedLocally);
    QVERIFY(SlowShare::operations(SlowShare::Kind::MakeDir) >= (withSharedSolution ? 0 : 1));
    QVERIFY2(SlowShare::operations(SlowShare::Kind::MakeDir) <= (withSharedSolution ? 0 : 2),
        qPrintable(QString::number(SlowShare::operations(SlowShare::Kind::MakeDir))));
    QVERIFY2(SlowShare::operations() <= 20, qPrintable(QString::number(SlowShare::operations())));
}

// The learner's answers are safe locally; the window waits only while a store may still succeed.
void TestSlowSharedFolder::closingTheWindowWaitsForAStoreInTimeButNotForOneOverdue()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    layOutTraining();
    auto window = std::make_unique<MainWindow>();
    window->show();
    QTRY_COMPARE(foundSections(*window).size(), 1);
    logInByName(*window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    openEntry(*window, 0);
    TrainingForm* const form = currentForm(*window);
    QVERIFY(form != nullptr);
    SectionAnswers::setSharedStoreTimeoutForTests(1000);
    SlowShare::start(sharedPath());
    SlowShare::hang();
    m_answerer->answer(QMessageBox::Ok);
    typeAndEnter(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    QVERIFY(SlowShare::waitUntilBlocked(5000));

    VERIFY_QUICK(window->close());
    // The answers were stored locally in the call; from here on only the share is waited for.
    LoopWatch const watch;

    QVERIFY(window->isVisible());
    auto* note = form->findChild<QLabel*>(QStringLiteral("closingNote"));
    QVERIFY(note != nullptr && note->isVisible());
    QCOMPARE(note->text(),
        QStringLiteral("Ответы передаются на сервер. Раздел закроется, как только они будут отправлены."));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, sharedFailedSavedLocally);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(SharedQueue::isBusy());
    // The store is still blocked in the system while the window goes.
    window.reset();
    QVERIFY(SlowShare::waitUntilBlocked(1000));
    SlowShare::release();
    QVERIFY(SharedQueue::waitUntilIdle(20000));
    QVERIFY(holdsFinal(
        solutionOnDisk(sharedPath()), m_learner->fixture.section.cases.first(), QStringLiteral("Ответ")));
}

// Its time counts from its own start: while it waits in the queue it has not failed, and once the
// share answers it gets there.
void TestSlowSharedFolder::storeQueuedBehindAHangingOneIsNotReportedBeforeItRuns()
{
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    logIn();
    auto const form = openForm();
    QVERIFY(form);
    auto* const answers = form->findChild<SectionAnswers*>();
    QVERIFY(answers != nullptr);
    SectionAnswers::setSharedStoreTimeoutForTests(1000);
    SlowShare::start(sharedPath());
    SlowShare::hang();
    // A second answer is queued so that a wrong second box fails the test rather than waits.
    m_answerer->answer(QMessageBox::Ok);
    m_answerer->answer(QMessageBox::Ok);
    typeAndEnter(*form, QStringLiteral("A"), QStringLiteral("Первый ответ"));
    QVERIFY(SlowShare::waitUntilBlocked(5000));
    typeAndEnter(*form, QStringLiteral("B"), QStringLiteral("Второй ответ"));

    // Both have been queued longer than a store's time when the form stops waiting for them;
    // only the one that ran is reported.
    QTRY_VERIFY_WITH_TIMEOUT(!answers->isSending(), 20000);
    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, sharedFailedSavedLocally);

    SlowShare::release();
    SlowShare::stop();
    settleSharedWork();
    QCOMPARE(m_answerer->boxes().size(), 1);
    Solution const shared = solutionOnDisk(sharedPath());
    QVERIFY(holdsFinal(shared, a, QStringLiteral("Первый ответ")));
    QVERIFY(holdsFinal(shared, b, QStringLiteral("Второй ответ")));
}

void TestSlowSharedFolder::storedAnswerTakesItsVersionFromTheSharedCopy_data()
{
    QTest::addColumn<int>("localVersion");
    QTest::addColumn<int>("sharedVersion");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<int>("expectedShared");
    QTest::addColumn<bool>("sharedTextReplaced");

    QTest::newRow("an interim answer over a higher shared one takes the shared copy's next version")
        << 1 << 5 << false << 6 << true;
    QTest::newRow("an interim answer over an equal shared one takes the next version")
        << 3 << 3 << false << 4 << true;
    QTest::newRow("an interim answer over a lower shared one takes the shared copy's next version")
        << 5 << 2 << false << 3 << true;
    QTest::newRow("an interim answer leaves a final shared answer and its text alone")
        << 2 << FinalVersion << false << FinalVersion << false;
    QTest::newRow("an entered answer over a higher shared interim one is final there")
        << 1 << 5 << true << FinalVersion << true;
    QTest::newRow("an entered answer replaces a final shared answer's text")
        << 2 << FinalVersion << true << FinalVersion << true;
}

// The page's own answer goes as the page wrote it, whatever version the local copy gave it; an
// answer of another case that never reached the share goes along.
void TestSlowSharedFolder::storedAnswerTakesItsVersionFromTheSharedCopy()
{
    QFETCH(int, localVersion);
    QFETCH(int, sharedVersion);
    QFETCH(bool, entered);
    QFETCH(int, expectedShared);
    QFETCH(bool, sharedTextReplaced);
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    Case const b = m_learner->fixture.addCase(QStringLiteral("B"));
    Section const& section = m_learner->fixture.section;
    // The shared copy is there at the login; its answer comes from another computer afterwards.
    settings().solutionsPath = sharedPath();
    QVERIFY(QDir().mkpath(sharedPath()));
    QVERIFY(sharedSolutionMadeOnDisk(section).isValid());
    logIn();
    QVERIFY(storeAnswerIn(Local, section, a, htmlDocument(QStringLiteral("Черновик")), localVersion));
    QVERIFY(storeAnswerIn(Local, section, b, htmlDocument(QStringLiteral("Второй")), FinalVersion));
    QVERIFY(storeSharedAnswer(section, a, htmlDocument(QStringLiteral("С сервера")), sharedVersion));
    auto const form = openForm();
    QVERIFY(form);
    m_answerer->answer(QMessageBox::Ok);

    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral(" дописан"));
    if (entered)
        clickOnShownPage(*form, QStringLiteral("enterButton"));
    else
        QVERIFY(form->prepareToClose());
    settleSharedWork();

    QString const typed = QStringLiteral("Черновик дописан");
    Solution const local = solutionOnDisk(settings().localDataPath());
    QCOMPARE(local.answer(a).version, entered ? FinalVersion : localVersion + 1);
    QCOMPARE(plainTextOf(local.dir().absoluteFilePath(a.answerFileName)), typed);
    Solution const shared = solutionOnDisk(sharedPath());
    QCOMPARE(shared.answer(a).version, expectedShared);
    QCOMPARE(plainTextOf(shared.dir().absoluteFilePath(a.answerFileName)),
        sharedTextReplaced ? typed : QStringLiteral("С сервера"));
    if (sharedTextReplaced)
        QCOMPARE(fileBytes(shared.dir().absoluteFilePath(a.answerFileName)),
            fileBytes(local.dir().absoluteFilePath(a.answerFileName)));
    QVERIFY(holdsFinal(shared, b, QStringLiteral("Второй")));
    QCOMPARE(m_answerer->boxes().size(), 0);
}

// A store blocked in the system when the window closes must neither keep the program alive nor
// meet its static state torn down: the program ends at once, the answer safe on the local disk.
void TestSlowSharedFolder::programEndsAtOnceWhileAStoreHangsInTheSystem()
{
    QString const childFolder = qEnvironmentVariable(exitChildVariable);
    if (!childFolder.isEmpty()) {
        runClientClosedWhileTheShareHangs(childFolder);
        return;
    }
    Case const a = m_learner->fixture.addCase(QStringLiteral("A"));
    layOutTraining();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(exitChildVariable), m_learner->work.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(m_learner->work.path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("programEndsAtOnceWhileAStoreHangsInTheSystem") });
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    while (!said.contains("closing\n") && child.state() == QProcess::Running && waiting.elapsed() < 60000)
        if (child.waitForReadyRead(1000))
            said += child.readAllStandardOutput();
    QVERIFY2(said.contains("blocked\n"), said.constData());
    QVERIFY2(said.contains("closing\n"), said.constData());
    QElapsedTimer closing;
    closing.start();
    bool const ended = child.waitForFinished(10000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    said += child.readAllStandardOutput();
    QVERIFY2(ended, "the program did not end while the share hung");
    // The window waits for the store's time (a second here), then goes at once.
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Nothing after the client's return ran: the program ended inside it.
    QVERIFY2(!said.contains("returned"), said.constData());
    QVERIFY(holdsFinal(solutionOnDisk(settings().localDataPath()), a, QStringLiteral("Ответ")));
    QVERIFY(!solutionOnDisk(sharedPath()).answer(a).isValid());
}

void TestSlowSharedFolder::runClientClosedWhileTheShareHangs(QString const& folder)
{
    CurrentFolder const there(folder);
    QVERIFY(there.isEntered());
    SectionAnswers::setSharedStoreTimeoutForTests(1000);
    m_answerer->answer(QMessageBox::Ok);
    QString const share = QDir(folder).filePath(QStringLiteral("shared"));
    QTimer::singleShot(0, [share]() {
        MainWindow* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<MainWindow*>(widget))
                window = found;
        QVERIFY(window != nullptr);
        auto const report = [window](char const* what) {
            std::printf("%s\n", what);
            std::fflush(stdout);
            window->close();
        };
        QTRY_COMPARE(foundSections(*window).size(), 1);
        logInByName(*window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
        openEntry(*window, 0);
        TrainingForm* const form = currentForm(*window);
        if (form == nullptr)
            return report("no form");
        SlowShare::start(share);
        SlowShare::hang();
        typeAndEnter(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
        if (SlowShare::waitUntilBlocked(5000))
            std::printf("blocked\n");
        report("closing");
    });
    int const exitCode = runClient(*qApp);
    std::printf("returned %d\n", exitCode);
    std::fflush(stdout);
}

// What the mentor answer page of the case shows as the mentor's comment, reached as the learner
// does; null while the page shows no feedback.
namespace {

QString shownComment(TrainingForm& form, QString const& caseName)
{
    showQuestion(form, caseName);
    clickOnShownPage(form, QStringLiteral("toMentorAnswerButton"));
    QWidget* const page = shownPageOf(form);
    auto* box = page->findChild<QGroupBox*>(QStringLiteral("feedbackBox"));
    if (box == nullptr || !box->isVisible())
        return QString();
    return page->findChild<QLabel*>(QStringLiteral("feedbackCommentLabel"))->text();
}

} // namespace

// The section is opened while the share hangs in the read of its feedback: the form opens at
// once with the feedback of the local copy and the window answers; once the share is back, what
// it holds now is shown.
void TestSlowSharedFolder::sectionOpensWithItsFeedbackWhileTheReadOfTheSharedFeedbackHangs()
{
    Section& section = m_learner->fixture.section;
    Case const reviewed = m_learner->fixture.addCase(QStringLiteral("A"));
    // Left without an answer: the section is not complete, so opening it transfers nothing and
    // the read of the feedback is the only work on the share.
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn();
    QVERIFY(storeSharedAnswer(section, reviewed, htmlDocument(QStringLiteral("Ответ")), FinalVersion));
    QVERIFY(
        sendFeedback(section, { feedbackOn(section, reviewed, Verdict::Passed, QStringLiteral("Прежний")) }));
    // The next login takes the answer and its feedback into the local folder.
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    logIn();
    QCOMPARE(FeedbackRegistry::shownFor(section.id).size(), 1);
    QVERIFY(
        sendFeedback(section, { feedbackOn(section, reviewed, Verdict::Passed, QStringLiteral("Новый")) }));
    SlowShare::start(sharedPath());
    SlowShare::hang();

    std::unique_ptr<TrainingForm> form;
    VERIFY_QUICK(form = openForm());
    LoopWatch const watch;
    QVERIFY(form);
    QVERIFY(SlowShare::waitUntilBlocked(5000));
    QTest::qWait(watchedMs);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(hasIcon(caseItemOf(*form, QStringLiteral("A")), QStringLiteral("reviewed.png")));
    QCOMPARE(shownComment(*form, QStringLiteral("A")), QStringLiteral("Прежний"));

    SlowShare::release();
    SlowShare::stop();
    settleSharedWork();
    QCOMPARE(shownComment(*form, QStringLiteral("A")), QStringLiteral("Новый"));
}

// A share that fails every call hides the feedback file as it hides the solution: that is no
// sign of feedback withdrawn, and the local copy stays and shows.
void TestSlowSharedFolder::failingShareTakesNoFeedbackAway()
{
    Section& section = m_learner->fixture.section;
    Case const reviewed = m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn();
    QVERIFY(storeSharedAnswer(section, reviewed, htmlDocument(QStringLiteral("Ответ")), FinalVersion));
    QVERIFY(sendFeedback(
        section, { feedbackOn(section, reviewed, Verdict::NotPassed, QStringLiteral("Отзыв")) }));
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    logIn();
    Solution const local = SolutionRegistry::solutionFor(Local, section);
    QString const copy = local.dir().absoluteFilePath(Feedback::fileNameFor(local.fileName));
    QByteArray const kept = fileBytes(copy);
    QVERIFY(!kept.isEmpty());
    SlowShare::start(sharedPath());
    SlowShare::setFailing(true);

    auto const form = openForm();
    QVERIFY(form);
    settleSharedWork();
    QVERIFY(SlowShare::operations() > 0);
    QCOMPARE(shownComment(*form, QStringLiteral("A")), QStringLiteral("Отзыв"));
    QCOMPARE(fileBytes(copy), kept);
}

QTEST_MAIN(TestSlowSharedFolder)
#include "tst_slowsharedfolder.moc"
