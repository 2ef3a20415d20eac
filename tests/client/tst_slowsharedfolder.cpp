#include "mainwindow.h"
#include "settings.h"
#include "sharequeue.h"
#include "sharesyncbar.h"
#include "solutionregistry.h"
#include "totalpage.h"
#include "trainingform.h"

#include "fixtures.h"
#include "formdriver.h"
#include "loopwatch.h"
#include "modalanswerer.h"
#include "slowshare.h"
#include "testfiles.h"
#include "windowdriver.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <memory>

using SolutionRegistry::Local;
using SolutionRegistry::Server;

namespace {

QString const user = QStringLiteral("Иванов Иван");
QString const saveErrorTitle = QStringLiteral("Ошибка при сохранении");
QString const serverFailed
    = QStringLiteral("Не удалось сохранить ответ на сервере. Нет доступа к папке для ответов.");
QString const serverFailedSavedLocally = serverFailed + QStringLiteral(" Ответ был сохранен локально.");
// The window must answer within this, whatever the shared folder does.
qint64 const longestAllowedGapMs = 200;

enum class Fault { Failing, Hanging };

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

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestSlowSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginAgreesASlowShareWhileTheWindowAnswers();
    void sectionWaitsForTheAgreementUntilTheLearnerWorksWithoutTheShare();
    void enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported_data();
    void enteredAnswerGoesOnAtOnceAndItsSharedFailureIsReported();
    void transferShowsItIsRunningAndCompletesTheSharedCopyOnceTheShareIsBack();
    void readOnlyShareCostsAFewOperationsPerStore();
    void closingTheWindowWaitsForAStoreInTimeButNotForOneOverdue();

private:
    QString sharedPath() const { return m_learner->work.filePath(QStringLiteral("shared")); }
    void logIn();
    std::unique_ptr<TrainingForm> openForm();
    // A settings file and the section file on disk, for the tests that start the whole window.
    void layOutTraining();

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
    QVERIFY(ShareQueue::waitUntilIdle(20000));
    TrainingForm::setSharedStoreTimeoutForTests(15000);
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
    SolutionRegistry::loadAllSolutions();
    QVERIFY(SolutionRegistry::isServerAvailable());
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

// Every shared answer reaches the local folder, step by step, and no step blocks the window.
void TestSlowSharedFolder::loginAgreesASlowShareWhileTheWindowAnswers()
{
    QList<Section> sections;
    QList<Case> cases;
    logIn();
    for (int i = 0; i < 4; ++i) {
        SectionFixture fixture(m_learner->work.filePath(QStringLiteral("sections/s%1").arg(i)),
            QStringLiteral("Раздел %1").arg(i));
        cases.append(fixture.addCase(QStringLiteral("Кейс")));
        sections.append(fixture.section);
        QVERIFY(storeAnswerIn(Server, fixture.section, cases.last(),
            htmlDocument(QStringLiteral("Ответ %1").arg(i)), FinalVersion));
    }
    SolutionRegistry::resetForTests();
    SolutionRegistry::setCurrentUser(user);
    SlowShare::start(sharedPath());
    SlowShare::setDelay(10);
    LoopWatch const watch;
    QList<QPair<int, int>> steps;
    bool finished = false;

    SolutionRegistry::startLoading(
        [&steps](int done, int total) {
            steps.append({ done, total });
        },
        [&finished]() { finished = true; });

    QVERIFY(SolutionRegistry::isLoadingShared());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(SlowShare::operations() > 0);
    QCOMPARE(steps.first(), qMakePair(0, 4));
    QCOMPARE(steps.last(), qMakePair(4, 4));
    for (int i = 0; i < sections.size(); ++i)
        QVERIFY(holdsFinal(SolutionRegistry::solutionFor(Local, sections.at(i)), cases.at(i),
            QStringLiteral("Ответ %1").arg(i)));
}

// A share that hangs at the login: the section opens only when the learner gives the share up;
// what the share's job finds afterwards changes nothing.
void TestSlowSharedFolder::sectionWaitsForTheAgreementUntilTheLearnerWorksWithoutTheShare()
{
    Case const first = m_learner->fixture.addCase(QStringLiteral("Первый"));
    m_learner->fixture.addCase(QStringLiteral("Второй"));
    logIn();
    QVERIFY(storeAnswerIn(
        Server, m_learner->fixture.section, first, htmlDocument(QStringLiteral("С сервера")), FinalVersion));
    SolutionRegistry::resetForTests();
    layOutTraining();
    MainWindow window;
    window.show();
    // The settings are read first: they only say whether the folder is there.
    QTRY_COMPARE(foundSections(window).size(), 1);
    SlowShare::start(sharedPath());
    SlowShare::hang();
    submitLogInByName(window, QStringLiteral("Иванов"), QStringLiteral("Иван"));
    LoopWatch const watch;
    auto* bar = window.findChild<ShareSyncBar*>();
    QVERIFY(SlowShare::waitUntilBlocked(5000));

    openEntry(window, 0);
    QTest::qWait(300);

    QVERIFY(currentForm(window) == nullptr);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("shareSyncLabel"))->text(),
        QStringLiteral("Загрузка ваших ответов из сетевой папки..."));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("shareSyncWaitLabel"))->text(),
        QStringLiteral("Раздел откроется, как только синхронизация закончится."));
    QVERIFY(bar->findChild<QLabel*>(QStringLiteral("shareSyncWaitLabel"))->isVisible());
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));

    auto* withoutShare = bar->findChild<QPushButton*>(QStringLiteral("workWithoutShareButton"));
    QCOMPARE(withoutShare->text(), QStringLiteral("Работать без сетевой папки"));
    QTest::mouseClick(withoutShare, Qt::LeftButton);
    QTRY_VERIFY(currentForm(window) != nullptr);
    QVERIFY(bar->isHidden());
    TrainingForm& form = *currentForm(window);
    m_answerer->answer(QMessageBox::Ok);
    typeIntoCase(form, QStringLiteral("Второй"), QStringLiteral("Только локально"));
    // Building the form's pages and typing are no work on the share; only what follows is watched.
    LoopWatch const afterOpening;
    clickOnShownPage(form, QStringLiteral("enterButton"));
    QTRY_COMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, serverFailedSavedLocally);
    QVERIFY2(afterOpening.longestGapMs() < longestAllowedGapMs,
        qPrintable(QString::number(afterOpening.longestGapMs())));

    SlowShare::release();
    QVERIFY(ShareQueue::waitUntilIdle(20000));
    Solution const local = SolutionRegistry::solutionFor(Local, m_learner->fixture.section);
    QVERIFY(!local.answer(first).isValid());
    QVERIFY(!QFileInfo::exists(local.dir().absoluteFilePath(first.answerFileName)));
    QCOMPARE(local.finalAnswersNum(), 1);
    QVERIFY(!SolutionRegistry::isServerAvailable());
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
    TrainingForm::setSharedStoreTimeoutForTests(400);
    SlowShare::start(sharedPath());
    if (fault == Fault::Failing) {
        SlowShare::setDelay(50);
        SlowShare::setFailing(true);
    } else {
        SlowShare::hang();
    }
    m_answerer->answer(QMessageBox::Ok);
    // Typed first: the keys a test sends in one go would count as a gap of the loop.
    typeIntoCase(*form, QStringLiteral("A"), QStringLiteral("Первый ответ"));
    LoopWatch const watch;

    clickOnShownPage(*form, QStringLiteral("enterButton"));

    QCOMPARE(shownPageName(*form), QStringLiteral("MentorAnswerPage"));
    QVERIFY(holdsFinal(solutionOnDisk(settings().localDataPath()), a, QStringLiteral("Первый ответ")));
    QVERIFY(m_answerer->boxes().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_answerer->boxes().size(), 1, 5000);
    AnsweredBox const box = m_answerer->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, saveErrorTitle);
    QCOMPARE(box.text, serverFailedSavedLocally);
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
    LoopWatch const watch;

    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("transferButton")), Qt::LeftButton);
    QTest::qWait(300);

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
void TestSlowSharedFolder::readOnlyShareCostsAFewOperationsPerStore()
{
    m_learner->fixture.addCase(QStringLiteral("A"));
    m_learner->fixture.addCase(QStringLiteral("B"));
    logIn();
    auto const form = openForm();
    QVERIFY(form);
    SlowShare::start(sharedPath());
    SlowShare::setReadOnly(true);
    m_answerer->answer(QMessageBox::Ok);

    enterAnswer(*form, QStringLiteral("A"), QStringLiteral("Ответ"));

    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, serverFailedSavedLocally);
    QVERIFY(SlowShare::operations(SlowShare::Kind::MakeDir) >= 1);
    QVERIFY2(SlowShare::operations(SlowShare::Kind::MakeDir) <= 2,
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
    TrainingForm::setSharedStoreTimeoutForTests(1000);
    SlowShare::start(sharedPath());
    SlowShare::hang();
    m_answerer->answer(QMessageBox::Ok);
    typeAndEnter(*form, QStringLiteral("A"), QStringLiteral("Ответ"));
    LoopWatch const watch;

    window->close();

    QVERIFY(window->isVisible());
    auto* note = form->findChild<QLabel*>(QStringLiteral("closingNote"));
    QVERIFY(note != nullptr && note->isVisible());
    QCOMPARE(note->text(),
        QStringLiteral("Ответы передаются на сервер. Раздел закроется, как только они будут отправлены."));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    QCOMPARE(m_answerer->boxes().size(), 1);
    QCOMPARE(m_answerer->boxes().first().text, serverFailedSavedLocally);
    QVERIFY2(watch.longestGapMs() < longestAllowedGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(ShareQueue::isBusy());
    // The store is still blocked in the system while the window goes.
    window.reset();
    QVERIFY(SlowShare::waitUntilBlocked(1000));
    SlowShare::release();
    QVERIFY(ShareQueue::waitUntilIdle(20000));
    QVERIFY(holdsFinal(
        solutionOnDisk(sharedPath()), m_learner->fixture.section.cases.first(), QStringLiteral("Ответ")));
}

QTEST_MAIN(TestSlowSharedFolder)
#include "tst_slowsharedfolder.moc"
