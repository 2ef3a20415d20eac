/*
 * Checks SlowShare by running ordinary Qt file operations and a few direct system calls on a
 * folder that it treats as a share. One table of operations drives four of the tests, row by row,
 * under a delay, a read-only share, a failing share and a folder beside the share. init() rebuilds
 * both folders before each row and cleanup() stops SlowShare after it. The other tests look at
 * exact errno values, at calls blocked in a second thread and at the preloaded module inside
 * another process.
 */
#include "slowshare.h"

#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One file-system operation as the client makes them, on a folder that holds "old.txt" ("old").
// It says whether it did what it should.
struct Operation {
    char const* name;
    // True when a read-only share has to refuse the operation.
    bool changes;
    SlowShare::Kind kind; // a kind of call it makes
    // Returns true only for the full expected result, so a refused or partial operation reads as
    // false.
    std::function<bool(QString const& folder)> run;
};

// The table is a function-local static, so the references that operation() hands out stay valid
// for the whole run.
QList<Operation> const& operationTable()
{
    static QList<Operation> const table = {
        { "writing a file with QSaveFile", true, SlowShare::Kind::Link,
            [](QString const& folder) {
                QSaveFile file(folder + QStringLiteral("/new.txt"));
                // The file gets its final name only in commit(), so all three steps must succeed.
                return file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.commit();
            } },
        { "reading a file", false, SlowShare::Kind::Read,
            [](QString const& folder) {
                QFile file(folder + QStringLiteral("/old.txt"));
                return file.open(QIODevice::ReadOnly) && file.readAll() == "old";
            } },
        { "listing the folder", false, SlowShare::Kind::Open,
            [](QString const& folder) {
                // The list must match exactly, so an empty listing from a failing share counts as
                // a failure.
                return QDir(folder).entryList(QDir::Files) == QStringList { QStringLiteral("old.txt") };
            } },
        { "iterating over the folder", false, SlowShare::Kind::Open,
            [](QString const& folder) {
                QDirIterator it(folder, QDir::Files);
                return it.hasNext() && it.next().endsWith(QStringLiteral("/old.txt")) && !it.hasNext();
            } },
        { "making a path", true, SlowShare::Kind::MakeDir,
            [](QString const& folder) { return QDir(folder).mkpath(QStringLiteral("a/b")); } },
        { "renaming a file", true, SlowShare::Kind::Rename,
            [](QString const& folder) {
                // QFile::rename() does not overwrite, so this relies on init() having removed
                // moved.txt from an earlier row.
                return QFile::rename(
                    folder + QStringLiteral("/old.txt"), folder + QStringLiteral("/moved.txt"));
            } },
        { "removing a file", true, SlowShare::Kind::Remove,
            [](QString const& folder) { return QFile::remove(folder + QStringLiteral("/old.txt")); } },
        { "asking whether a file exists", false, SlowShare::Kind::Stat,
            [](QString const& folder) { return QFileInfo::exists(folder + QStringLiteral("/old.txt")); } },
    };
    return table;
}

// Every entry below `path`, files with their content, to see that nothing changed.
QStringList treeOf(QString const& path)
{
    QStringList tree;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const entry = it.next();
        // A folder cannot be opened as a file, so it is listed as its path followed by a bare '='.
        tree << entry + QLatin1Char('=') + QString::fromUtf8(fileBytes(entry));
    }
    tree.sort();
    return tree;
}

} // namespace

class TestSlowShare : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test looks for the rows in a slot named after the test with _data added, so each of the
    // four needs its own, though the rows are the same.
    void operationsOnTheShareAreCountedAndDelayed_data() { addOperations(); }
    void operationsOnTheShareAreCountedAndDelayed();
    void aReadOnlyShareRefusesOnlyChanges_data() { addOperations(); }
    void aReadOnlyShareRefusesOnlyChanges();
    void aReadOnlyShareAnswersAsAReadOnlyMount();
    void aFailingShareFailsEverything_data() { addOperations(); }
    void aFailingShareFailsEverything();
    void operationsOutsideTheShareAreUntouched_data() { addOperations(); }
    void operationsOutsideTheShareAreUntouched();
    void aHangingShareBlocksUntilReleased();
    void stoppingLetsABlockedCallGo();
    void aPreloadedShareActsOnAnotherProgram();

private:
    void addOperations();
    Operation const& operation();

    QTemporaryDir m_root;
    QString m_share;
    QString m_outside;
};

void TestSlowShare::addOperations()
{
    // The rows carry just the index into the table, which operation() turns back into the entry.
    QTest::addColumn<int>("index");
    for (int i = 0; i < operationTable().size(); ++i)
        QTest::newRow(operationTable().at(i).name) << i;
}

Operation const& TestSlowShare::operation()
{
    // Works only inside a test that has rows from addOperations().
    QFETCH(int, index);
    return operationTable().at(index);
}

void TestSlowShare::init()
{
    QVERIFY(m_root.isValid());
    // "share2" beside "share" checks that the prefix is matched by whole names.
    m_share = m_root.filePath(QStringLiteral("share"));
    m_outside = m_root.filePath(QStringLiteral("share2"));
    for (QString const& folder : { m_share, m_outside }) {
        // Also succeeds when the folder does not exist yet, as on the first run.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/old.txt"), "old"));
    }
}

// Qt Test calls this even when a check made the test return early, so init() of the next row does
// not work on a share that is still started.
void TestSlowShare::cleanup()
{
    SlowShare::stop();
}

void TestSlowShare::operationsOnTheShareAreCountedAndDelayed()
{
    Operation const& op = operation();
    int const delay = 40;
    SlowShare::start(m_share);
    SlowShare::setDelay(delay);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(op.run(m_share));
    // Read before anything else happens, so only the operation is timed. If it made 5 counted
    // calls at 40 ms each, at least 200 ms must have passed.
    qint64 const elapsed = timer.elapsed();
    long long const count = SlowShare::operations();
    QVERIFY(count > 0);
    QVERIFY(SlowShare::operations(op.kind) > 0);
    QVERIFY2(
        elapsed >= count * delay, qPrintable(QStringLiteral("%1 calls in %2 ms").arg(count).arg(elapsed)));

    SlowShare::resetCount();
    QCOMPARE(SlowShare::operations(), 0LL);
}

void TestSlowShare::aReadOnlyShareRefusesOnlyChanges()
{
    Operation const& op = operation();
    // Taken before start(), and its counterpart after stop(), so that reading the tree is neither
    // counted nor refused.
    QStringList const before = treeOf(m_share);
    SlowShare::start(m_share);
    SlowShare::setReadOnly(true);
    // For "renaming a file" changes is true, so run() must return false; for "reading a file" it
    // must return true.
    QCOMPARE(op.run(m_share), !op.changes);
    SlowShare::stop();
    QCOMPARE(treeOf(m_share), before);
}

// What a caller needs to tell a taken name from a share it cannot write, in the errors themselves.
void TestSlowShare::aReadOnlyShareAnswersAsAReadOnlyMount()
{
    QByteArray const share = QFile::encodeName(m_share);
    QByteArray const created = share + "/new";
    QByteArray const file = share + "/old.txt";
    SlowShare::start(m_share);
    SlowShare::setReadOnly(true);
    errno = 0;
    // The share folder itself exists, so the taken name must win over the read-only state.
    QCOMPARE(::mkdir(share.constData(), 0777), -1);
    QCOMPARE(errno, EEXIST);
    QCOMPARE(::mkdir(created.constData(), 0777), -1);
    QCOMPARE(errno, EROFS);
    QCOMPARE(::access(file.constData(), W_OK), -1);
    QCOMPARE(errno, EROFS);
    QCOMPARE(::access(file.constData(), R_OK), 0);
    QCOMPARE(::open(file.constData(), O_WRONLY | O_APPEND), -1);
    QCOMPARE(errno, EROFS);
    QVERIFY(QFileInfo(m_share + QStringLiteral("/old.txt")).exists());
    QVERIFY(!QFileInfo(m_share + QStringLiteral("/old.txt")).isWritable());
}

void TestSlowShare::aFailingShareFailsEverything()
{
    Operation const& op = operation();
    QStringList const before = treeOf(m_share);
    SlowShare::start(m_share);
    SlowShare::setFailing(true);
    QVERIFY(!op.run(m_share));
    // Shows that the operation reached the share and did not fail for some other reason.
    QVERIFY(SlowShare::operations() > 0);
    // Has to come before treeOf(), which would otherwise read through the failing share and see a
    // different tree.
    SlowShare::stop();
    QCOMPARE(treeOf(m_share), before);
}

void TestSlowShare::operationsOutsideTheShareAreUntouched()
{
    Operation const& op = operation();
    SlowShare::start(m_share);
    SlowShare::setFailing(true);
    // With failure and a long delay both set, one call wrongly taken for the share would fail,
    // last too long or show up in the count.
    SlowShare::setDelay(1000);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(op.run(m_outside));
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(SlowShare::operations(), 0LL);
}

void TestSlowShare::aHangingShareBlocksUntilReleased()
{
    SlowShare::start(m_share);
    // Nothing hangs yet, so this wait must run out.
    QVERIFY(!SlowShare::waitUntilBlocked(50));
    SlowShare::hang();
    std::atomic<bool> finished { false };
    bool found = false;
    QString const path = m_share + QStringLiteral("/old.txt");
    // finished is atomic because the main thread reads it while the caller may still run; found is
    // read only after join().
    std::thread caller([&] {
        found = QFileInfo::exists(path);
        finished = true;
    });
    // The results are kept and checked after join(): a QVERIFY returning earlier would destroy a
    // joinable std::thread, which ends the program.
    bool const blocked = SlowShare::waitUntilBlocked(5000);
    QTest::qWait(100);
    bool const stillBlocked = !finished;
    SlowShare::release();
    caller.join();
    QVERIFY(blocked);
    QVERIFY(stillBlocked);
    QVERIFY(found);
    // A released call must no longer be reported as blocked.
    QVERIFY(!SlowShare::waitUntilBlocked(50));
}

void TestSlowShare::stoppingLetsABlockedCallGo()
{
    SlowShare::start(m_share);
    SlowShare::hang();
    std::thread caller([&] { QDir(m_share).entryList(); });
    bool const blocked = SlowShare::waitUntilBlocked(5000);
    // stop() alone has to wake the thread, as release() is not called here; join() would otherwise
    // wait forever.
    SlowShare::stop();
    caller.join();
    QVERIFY(blocked);
}

void TestSlowShare::aPreloadedShareActsOnAnotherProgram()
{
    QString const program = QStringLiteral("/bin/cat");
    if (!QFileInfo(program).isExecutable())
        QSKIP("no cat to run over the share");
    auto run = [&](QString const& mode, QString const& file) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The dynamic linker loads the module into the child, whose constructor then reads the two
        // variables set below.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KVK_SLOWSHARE_PRELOAD));
        environment.insert(QStringLiteral("KVK_SLOWSHARE_DIR"), m_share);
        environment.insert(QStringLiteral("KVK_SLOWSHARE_MODE"), mode);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, { file });
        bool const ran = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
        // -1 is no exit code, so a crash or a timeout fails the checks for 0 as well as the one
        // for a value above 0.
        return ran ? process.exitCode() : -1;
    };
    // An empty mode matches none of the module's modes, so cat must succeed with the share merely
    // started.
    QCOMPARE(run(QString(), m_share + QStringLiteral("/old.txt")), 0);
    QVERIFY(run(QStringLiteral("failing"), m_share + QStringLiteral("/old.txt")) > 0);
    QCOMPARE(run(QStringLiteral("failing"), m_outside + QStringLiteral("/old.txt")), 0);
}

QTEST_GUILESS_MAIN(TestSlowShare)
#include "tst_slowshare.moc"
