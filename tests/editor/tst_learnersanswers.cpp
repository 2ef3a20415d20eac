// Which learners answered a section, read from a shared solutions folder that may hang: the read
// is waited for a bounded time with the window's loop running, then counts as not found.
#include "learnersanswers.h"

#include "loopwatch.h"
#include "slowshare.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestLearnersAnswers : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void aHangingSharedFolderCountsAsNotFoundWhileTheLoopRuns();
    void aSlowButAnsweringFolderIsRead();
};

void TestLearnersAnswers::cleanup()
{
    SlowShare::stop();
}

void TestLearnersAnswers::aHangingSharedFolderCountsAsNotFoundWhileTheLoopRuns()
{
    QTemporaryDir dir;
    QString const shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/Петрова Анна")));
    SlowShare::start(shared);
    SlowShare::hang();
    LoopWatch const watch;

    LearnersAnswers const answers = LearnersAnswers::read(shared, 300);

    QVERIFY(!answers.hasFolder());
    QVERIFY(SlowShare::waitUntilBlocked(0));
    // The window went on painting while the editor waited.
    QVERIFY2(watch.longestGapMs() < 250, qPrintable(QString::number(watch.longestGapMs())));
    SlowShare::release();
}

void TestLearnersAnswers::aSlowButAnsweringFolderIsRead()
{
    QTemporaryDir dir;
    QString const shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    SlowShare::start(shared);
    SlowShare::setDelay(20);

    LearnersAnswers const answers = LearnersAnswers::read(shared);

    QVERIFY(answers.hasFolder());
    QVERIFY(SlowShare::operations() > 0);
}

QTEST_MAIN(TestLearnersAnswers)
#include "tst_learnersanswers.moc"
