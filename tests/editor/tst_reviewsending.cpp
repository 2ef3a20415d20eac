// Sending reviews from the window over a share that hangs: the Linux-only stand-in for the share
// replaces the C library's file calls, so this test is built on Linux alone.
#include "editorfixture.h"
#include "reviewdriver.h"
#include "reviewfixture.h"

#include "feedback.h"
#include "loopwatch.h"
#include "modalanswerer.h"
#include "slowshare.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>

using namespace ReviewDrive;

namespace {

QString const maria = QStringLiteral("Иванова Мария");
QString const petr = QStringLiteral("Петров Пётр");
QString const semen = QStringLiteral("Сидоров Семён");

} // namespace

class TestReviewSending : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendOverAHangingShareLeavesTheWindowWorking();
    void openingOverAHangingShareLeavesTheWindowLive();
    void closingWhileTheShareHangsDropsTheLoading();
    void choosingAViewWhileTheShareHangsLeavesTheWindowLive();

private:
    // A review window asked to open the training while its share hangs, shown, its loading
    // blocked on the share; openTraining must return although the share hangs.
    std::unique_ptr<ReviewWindow> windowOverAHangingShare();

    std::unique_ptr<ReviewTraining> m_training;
    std::unique_ptr<ModalAnswerer> m_answerer;
    QList<Solution> m_solutions;
};

void TestReviewSending::init()
{
    m_training = std::make_unique<ReviewTraining>();
    m_answerer = std::make_unique<ModalAnswerer>();
    Section const section = m_training->addSection(QStringLiteral("s1"), QStringLiteral("Конфликты"),
        { QStringLiteral("Ссора"), QStringLiteral("Насмешка") });
    m_solutions.clear();
    for (QString const& name : { maria, petr, semen }) {
        QList<GivenAnswer> answers { { 0, name + QStringLiteral(": ответ") } };
        // Her second answer is read only when her answers are first shown by learner.
        if (name == maria)
            answers.append({ 1, name + QStringLiteral(": второй ответ") });
        m_solutions.append(m_training->addSolution(m_training->sharedPath(), name, section, answers));
    }
}

void TestReviewSending::cleanup()
{
    SlowShare::stop();
    QCOMPARE(m_answerer->pending(), 0);
    m_answerer.reset();
    m_training.reset();
}

void TestReviewSending::sendOverAHangingShareLeavesTheWindowWorking()
{
    auto const window = openWindow(m_training->settingsPath(), QStringLiteral("Наставник Анна"));
    QVERIFY(window != nullptr);
    reviewShown(window.get(), "verdictPassedRadio", QStringLiteral("Марии."));
    SlowShare::start(m_training->sharedPath());
    SlowShare::hang();
    // Were the sending done on the window's thread, the click would wait for ever: the share is
    // let go after a while, and then no call is found blocked.
    QSemaphore clickReturned;
    std::unique_ptr<QThread> const watchdog(QThread::create([&clickReturned]() {
        if (!clickReturned.tryAcquire(1, 20000))
            SlowShare::release();
    }));
    watchdog->start();

    Drive::click(window.get(), "sendButton");
    clickReturned.release();
    watchdog->wait();

    QVERIFY(SlowShare::waitUntilBlocked(30000));
    QVERIFY(window->board().isSending());
    QVERIFY(!child<QPushButton>(window.get(), "sendButton")->isEnabled());
    QCOMPARE(child<QLabel>(window.get(), "statusLabel")->text(), QStringLiteral("Отзывы отправляются…"));
    // The window goes on working while the share hangs: the next answer is reviewed and saved.
    reviewShown(window.get(), "verdictNotPassedRadio", QStringLiteral("Петру."));
    QCOMPARE(currentRow(window.get()), 2);
    m_answerer->answer(QMessageBox::Ok);
    SlowShare::release();
    QTRY_VERIFY_WITH_TIMEOUT(!window->board().isSending() && m_answerer->pending() == 0, 30000);

    QCOMPARE(m_answerer->boxes().last().text, QStringLiteral("Отзывы отправлены: 1."));
    QCOMPARE(readFeedbackFor(m_solutions.at(0)).state, FeedbackRead::Read);
    QCOMPARE(readFeedbackFor(m_solutions.at(1)).state, FeedbackRead::Absent);
    auto const store = storeIn(m_training->storeFolder());
    QCOMPARE(store->entries().size(), 2);
    QCOMPARE(store->changedSinceSend().size(), 1);
}

std::unique_ptr<ReviewWindow> TestReviewSending::windowOverAHangingShare()
{
    SlowShare::start(m_training->sharedPath());
    SlowShare::hang();
    auto window = std::make_unique<ReviewWindow>();
    window->show();
    // Were the share read on the window's thread, openTraining would wait for ever: the share is
    // let go after a while, and then no call is found blocked.
    QSemaphore returned;
    std::unique_ptr<QThread> const watchdog(QThread::create([&returned]() {
        if (!returned.tryAcquire(1, 20000))
            SlowShare::release();
    }));
    watchdog->start();
    bool const started = window->openTraining(m_training->settingsPath());
    returned.release();
    watchdog->wait();
    if (!started || !SlowShare::waitUntilBlocked(30000))
        return nullptr;
    return window;
}

void TestReviewSending::openingOverAHangingShareLeavesTheWindowLive()
{
    LoopWatch watch;
    auto const window = windowOverAHangingShare();
    QVERIFY(window != nullptr);
    QVERIFY(window->isLoading());
    QCOMPARE(child<QLabel>(window.get(), "statusLabel")->text(), QStringLiteral("Загрузка ответов…"));
    QVERIFY(!child<QComboBox>(window.get(), "sectionCombo")->isEnabled());
    QVERIFY(!child<QPushButton>(window.get(), "sendButton")->isEnabled());
    QVERIFY(child<QPushButton>(window.get(), "closeButton")->isEnabled());
    // The window's loop goes on while the share hangs.
    QTest::qWait(300);
    QVERIFY2(watch.longestGapMs() < 1500, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY(SlowShare::waitUntilBlocked(0));

    SlowShare::release();

    QTRY_COMPARE_WITH_TIMEOUT(shownNames(*window), (QStringList { maria, petr, semen }), 30000);
    QVERIFY(child<QComboBox>(window.get(), "sectionCombo")->isEnabled());
    QVERIFY(child<QPushButton>(window.get(), "sendButton")->isEnabled());
    QCOMPARE(child<QLabel>(window.get(), "statusLabel")->text(), QString());
}

void TestReviewSending::closingWhileTheShareHangsDropsTheLoading()
{
    auto window = windowOverAHangingShare();
    QVERIFY(window != nullptr);
    QCOMPARE(ReviewBoard::runningLoadings(), 1);

    QVERIFY(window->close());
    window.reset();
    SlowShare::release();

    // The loading ends on its own, and what it read goes nowhere (the sanitizer would see it).
    QTRY_COMPARE_WITH_TIMEOUT(ReviewBoard::runningLoadings(), 0, 30000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestReviewSending::choosingAViewWhileTheShareHangsLeavesTheWindowLive()
{
    auto const window = openWindow(m_training->settingsPath(), QStringLiteral("Наставник Анна"));
    QVERIFY(window != nullptr);
    LoopWatch watch;
    SlowShare::start(m_training->sharedPath());
    SlowShare::hang();
    QSemaphore clickReturned;
    std::unique_ptr<QThread> const watchdog(QThread::create([&clickReturned]() {
        if (!clickReturned.tryAcquire(1, 20000))
            SlowShare::release();
    }));
    watchdog->start();

    QTest::mouseClick(child<QRadioButton>(window.get(), "byLearnerRadio"), Qt::LeftButton);
    clickReturned.release();
    watchdog->wait();

    QVERIFY(SlowShare::waitUntilBlocked(30000));
    QVERIFY(window->isLoading());
    QCOMPARE(child<QLabel>(window.get(), "statusLabel")->text(), QStringLiteral("Загрузка ответов…"));
    QTest::qWait(300);
    QVERIFY2(watch.longestGapMs() < 1500, qPrintable(QString::number(watch.longestGapMs())));
    SlowShare::release();
    QTRY_COMPARE_WITH_TIMEOUT(window->shownItems().size(), 2, 30000);
    QCOMPARE(window->shownItems().at(1).text, maria + QStringLiteral(": второй ответ"));
}

QTEST_MAIN(TestReviewSending)
#include "tst_reviewsending.moc"
