/*
 * Checks the client's command line and the choice of its working folder, partly by running the
 * built program as a child process and partly by calling the functions in the test's own process.
 * Runs that should print and stop get no display and must leave the temporary folder empty. A run
 * that should go on working is recognised by the lock it takes in its folder, and cleanup kills
 * it. The laying out of the per-user folder is tested with made-up source folders, while the
 * platform's real paths are only computed and compared.
 */
#include "commandline.h"
#include "startup.h"
#include "trainingfolder.h"

#include "testfiles.h"

#include "programrun.h"
#include "qtoptionrows.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The build has to define this macro as a string literal, since QStringLiteral accepts nothing
// else.
QString const clientProgram = QStringLiteral(KVK_CLIENT_PROGRAM);
// Compared with the error output to the last character, line ends included, so it must change
// together with the client's own text.
QString const usage = QStringLiteral("Использование: praxel [параметры]\nПодробнее: praxel --help\n");
// The start of a sanitized build takes a while.
int const processTimeoutMs = 60000;

// The three settings differ only in loginType, so the bytes of a Settings.json tell whether it is
// the user's own, the organiser's or the demo's.
QByteArray const quietSettings = R"({"loginType": "FirstNameAndSurname", "sectionsPath": "sections"})";
QByteArray const systemSettings = R"({"loginType": "OnlyFromGroup", "sectionsPath": "sections"})";
QByteArray const demoSettings = R"({"loginType": "LoginOnly", "sectionsPath": "sections"})";
// The same bytes go into both sources, so a copied section does not show where it came from; only
// the settings do.
QByteArray const sectionBytes = R"({"name": "Раздел"})";

// WithoutSettings is a folder that holds a section but no Settings.json. The test builds it for
// the system folder only; for the demo it would create nothing.
enum class Source { Nothing, WithoutSettings, WithSettings };
// What the per-user folder holds before: nothing, its own settings, a section of the user's,
// or a regular file where the copy is staged.
enum class Before { Nothing, OwnSettings, OwnSection, StagingIsAFile };

// True once `process` holds the lock of a client working in `folder`. The lock is only read:
// trying it could turn the client away.
bool clientWorksIn(QProcess const* process, QString const& folder)
{
    // The process id has to match as well, so a lock held by some other process does not count.
    // Without a readable lock file getLockInfo returns false, and the caller simply asks again.
    qint64 pid = 0;
    QString host;
    QString application;
    return QLockFile(folder + QStringLiteral("/localData/Client.lock")).getLockInfo(&pid, &host, &application)
        && pid == process->processId();
}

} // namespace

// Qt Test keeps column values in QVariant, so these enums must be known to the meta-type system
// before addColumn uses them.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(TrainingOrigin)
Q_DECLARE_METATYPE(Before)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helpAndVersionPrintAndExitWithoutAWindow_data();
    void helpAndVersionPrintAndExitWithoutAWindow();
    void wrongLineIsReportedAndRunsNothing_data();
    void wrongLineIsReportedAndRunsNothing();
    void qtOptionsPassTheEarlyReading_data();
    void qtOptionsPassTheEarlyReading();

    void clientWorksInTheFolderItIsGiven_data();
    void clientWorksInTheFolderItIsGiven();

    void userFolderIsLaidOutOnce_data();
    void userFolderIsLaidOutOnce();

    void sourcesOnWindowsLieBesideTheProgram_data();
    void sourcesOnWindowsLieBesideTheProgram();
    void installedSourcesFollowThePlatform();
    void userFolderIsInThePlatformsDataFolder();

private:
    QProcess* start(QStringList const& arguments, QString const& workingFolder);

    // Sources, data folders and working folders are all made under this directory, so deleting it
    // removes what a test wrote.
    QTemporaryDir* m_root = nullptr;
    QString m_previous;
    // Holds one client at a time. Call start once per test, because cleanup stops and frees only
    // the process stored here.
    QProcess* m_process = nullptr;
};

void TestCommandLine::init()
{
    m_root = new QTemporaryDir;
    QVERIFY(m_root->isValid());
    m_previous = QDir::currentPath();
}

void TestCommandLine::cleanup()
{
    // The client must have ended before its folder is deleted, as it may still hold the lock there
    // or write new files.
    if (m_process != nullptr) {
        m_process->kill();
        m_process->waitForFinished(processTimeoutMs);
        delete m_process;
        m_process = nullptr;
    }
    // Restored before the temporary folder goes, so that the test process is not left standing in
    // a deleted folder.
    QDir::setCurrent(m_previous);
    delete m_root;
    m_root = nullptr;
}

// The real client in `workingFolder`, its data folder inside the fixture.
QProcess* TestCommandLine::start(QStringList const& arguments, QString const& workingFolder)
{
    // Stored in the member before it is started, so cleanup frees it even when the start fails and
    // the caller gets null.
    m_process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // On Unix this moves the per-user folder to data/praxel inside the fixture, which keeps
    // --from-menu away from the real user's files.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("data")));
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(workingFolder);
    m_process->start(clientProgram, arguments);
    return m_process->waitForStarted(processTimeoutMs) ? m_process : nullptr;
}

void TestCommandLine::helpAndVersionPrintAndExitWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");
    QStringList const options = { QStringLiteral("Использование: praxel [параметры]"),
        QStringLiteral("--training <ПАПКА>"), QStringLiteral("--from-menu"), QStringLiteral("--version") };
    QTest::newRow("--help lists the options") << QStringList { QStringLiteral("--help") } << options;
    QTest::newRow("-h lists them too") << QStringList { QStringLiteral("-h") } << options;
    QTest::newRow("--help is answered before a wrong option is noticed")
        << QStringList { QStringLiteral("--no-such-option"), QStringLiteral("--help") } << options;
    // The line end belongs to the expected text, so a version that merely begins with 1.0.0 does
    // not pass.
    QTest::newRow("--version prints the name and the version")
        << QStringList { QStringLiteral("--version") } << QStringList { QStringLiteral("praxel 1.0.0\n") };
    QTest::newRow("-v prints them too")
        << QStringList { QStringLiteral("-v") } << QStringList { QStringLiteral("praxel 1.0.0\n") };
}

void TestCommandLine::helpAndVersionPrintAndExitWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, printed);

    // No display to reach: a client that set up its window system would fail here.
    ProgramRun const run = runWithoutDisplay(clientProgram, arguments, m_root->path());

    QVERIFY(run.finished);
    for (QString const& text : qAsConst(printed))
        QVERIFY2(run.output.contains(text), qPrintable(run.output));
    // Help and version belong on standard output, and nothing may go to standard error, not even a
    // warning from Qt.
    QCOMPARE(run.error, QString());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    // QDir::Hidden makes dot files count as well, so nothing at all may have been created in the
    // folder.
    QVERIFY(QDir(m_root->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestCommandLine::wrongLineIsReportedAndRunsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    // A name with spaces and its own guillemets, which must come back unchanged inside the second
    // pair that the message puts around it.
    QString const missing = QStringLiteral("Обучение 7 «Б»");
    QTest::newRow("an unknown option") << QStringList { QStringLiteral("--no-such-option") }
                                       << QStringLiteral("Неизвестный параметр «no-such-option».");
    QTest::newRow("an argument that is no option") << QStringList { QStringLiteral("Settings.json") }
                                                   << QStringLiteral("лишний аргумент «Settings.json»");
    QTest::newRow("--training without its folder")
        << QStringList { QStringLiteral("--training") }
        << QStringLiteral("Отсутствует значение после «--training».");
    QTest::newRow("--training naming no folder, in Cyrillic") << QStringList { QStringLiteral("--training"),
        missing } << QStringLiteral("папка обучения «") + missing + QStringLiteral("» не найдена");
    // The temporary folder exists, so the only thing wrong with this line is the combination of
    // the two options.
    QTest::newRow("--training together with --from-menu")
        << QStringList { QStringLiteral("--from-menu"), QStringLiteral("--training"), QDir::tempPath() }
        << QStringLiteral("--training и --from-menu нельзя указать вместе");
    // Here "fusion" is the value of -style and has to be skipped along with it; taken for an
    // argument of the client, it could be reported instead of the unknown option.
    QTest::newRow("a wrong option after Qt's own") << QStringList { QStringLiteral("-reverse"),
        QStringLiteral("-style"), QStringLiteral("fusion"),
        QStringLiteral("--no-such-option") } << QStringLiteral("Неизвестный параметр «no-such-option».");
}

// Without a display, as from a console or a script: the usage is printed and the status is 2,
// before any window system is reached. A script or a log reads the error as UTF-8, whatever the
// system's code page (on Windows the ANSI code page could not hold a folder's Cyrillic name).
void TestCommandLine::wrongLineIsReportedAndRunsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);

    ProgramRun const run = runWithoutDisplay(clientProgram, arguments, m_root->path());

    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QString());
    // The whole of standard error is compared, so an additional line of any kind fails the test.
    QCOMPARE(run.error, QStringLiteral("praxel: ") + why + QLatin1Char('\n') + usage);
    QVERIFY(QDir(m_root->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestCommandLine::qtOptionsPassTheEarlyReading_data()
{
    addQtOptionRows();
}

void TestCommandLine::qtOptionsPassTheEarlyReading()
{
    QFETCH(QStringList, qtArguments);
    // The program's path comes first, as in a real argument list. With --from-menu last, a Qt
    // option that takes one argument too many loses fromMenu, and one that takes too few leaves a
    // stray argument and an error.
    QStringList const arguments
        = QStringList { clientProgram } + qtArguments + QStringList { QStringLiteral("--from-menu") };

    CommandLine const line = readCommandLine(withoutQtOptions(arguments));

    QVERIFY(line.run);
    QCOMPARE(line.error, QString());
    QVERIFY(line.fromMenu);
    QCOMPARE(line.trainingFolder, QString());
}

void TestCommandLine::clientWorksInTheFolderItIsGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    // The client is started in "home", so ../training leads to the "training" folder beside it.
    QTest::newRow("--training works in the folder it names") << QStringList { QStringLiteral("--training"),
        QStringLiteral("../training") } << QStringLiteral("training");
    QTest::newRow("--from-menu works in the per-user folder")
        << QStringList { QStringLiteral("--from-menu") } << QStringLiteral("data/praxel");
    QTest::newRow("without options the client stays where it was started")
        << QStringList() << QStringLiteral("home");
}

void TestCommandLine::clientWorksInTheFolderItIsGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
#ifdef Q_OS_WIN
    if (arguments.contains(QStringLiteral("--from-menu")))
        QSKIP("the per-user folder on Windows is in the profile's local application data folder, which no "
              "environment variable moves elsewhere for a child process");
#endif
    QString const home = m_root->filePath(QStringLiteral("home"));
    // Settings are written only into the folder the row expects. In the --from-menu row they also
    // mean that the per-user folder is kept as it is, with nothing copied from an installed
    // training.
    QVERIFY(writeFile(m_root->filePath(folder) + QStringLiteral("/Settings.json"), quietSettings));
    // The working folder has to exist before the process starts. In the last row it was already
    // made along with its settings, and mkpath succeeds then too.
    QVERIFY(QDir().mkpath(home));

    QProcess* const process = start(arguments, home);
    QVERIFY(process != nullptr);
    // The client needs time to start, so the lock is polled until it names this process or the
    // timeout runs out.
    QTRY_VERIFY_WITH_TIMEOUT(clientWorksIn(process, m_root->filePath(folder)), processTimeoutMs);

    QCOMPARE(process->state(), QProcess::Running);
    // A client sent to another folder must not leave its localData where it was started; in the
    // last row that place is its own folder, so the check does not apply.
    if (folder != QStringLiteral("home"))
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/localData")));
}

void TestCommandLine::userFolderIsLaidOutOnce_data()
{
    QTest::addColumn<Source>("system");
    QTest::addColumn<Source>("demo");
    QTest::addColumn<Before>("before");
    QTest::addColumn<TrainingOrigin>("origin");
    // Rows that expect TrainingOrigin::Missing carry an empty array, because no settings may be
    // there afterwards.
    QTest::addColumn<QByteArray>("settingsAfter");
    QTest::newRow("a folder with its own settings is kept as it is")
        << Source::WithSettings << Source::WithSettings << Before::OwnSettings << TrainingOrigin::Kept
        << quietSettings;
    QTest::newRow("a new folder takes the organiser's training")
        << Source::WithSettings << Source::WithSettings << Before::Nothing << TrainingOrigin::FromSystem
        << systemSettings;
    QTest::newRow("an organiser's folder without settings leaves it to the demo")
        << Source::WithoutSettings << Source::WithSettings << Before::Nothing << TrainingOrigin::FromDemo
        << demoSettings;
    QTest::newRow("without an organiser's training the demo is laid out")
        << Source::Nothing << Source::WithSettings << Before::Nothing << TrainingOrigin::FromDemo
        << demoSettings;
    QTest::newRow("a section of the user's is kept and the settings are added")
        << Source::Nothing << Source::WithSettings << Before::OwnSection << TrainingOrigin::FromDemo
        << demoSettings;
    QTest::newRow("with neither the folder is made and left without settings")
        << Source::Nothing << Source::Nothing << Before::Nothing << TrainingOrigin::Missing << QByteArray();
    QTest::newRow("a copy that cannot be staged leaves no settings")
        << Source::WithSettings << Source::WithSettings << Before::StagingIsAFile << TrainingOrigin::Missing
        << QByteArray();
}

void TestCommandLine::userFolderIsLaidOutOnce()
{
    QFETCH(Source, system);
    QFETCH(Source, demo);
    QFETCH(Before, before);
    QFETCH(TrainingOrigin, origin);
    QFETCH(QByteArray, settingsAfter);
    // Only paths at this point. A source folder comes into being together with its first file, so
    // Source::Nothing leaves its path absent.
    TrainingSources const sources
        = { m_root->filePath(QStringLiteral("etc")), m_root->filePath(QStringLiteral("demo")) };
    // The same relative path in both sources and in the user's folder, so in the OwnSection row
    // the demo's section meets the user's own under one name.
    QString const sectionFile = QStringLiteral("/sections/s/s.kvs");
    // Written with or without settings: a system folder that has a section but no Settings.json
    // must still be passed over in favour of the demo.
    if (system != Source::Nothing)
        QVERIFY(writeFile(sources.systemFolder + sectionFile, sectionBytes));
    if (system == Source::WithSettings)
        QVERIFY(writeFile(sources.systemFolder + QStringLiteral("/Settings.json"), systemSettings));
    if (demo == Source::WithSettings) {
        QVERIFY(writeFile(sources.demoFolder + QStringLiteral("/Settings.json"), demoSettings));
        QVERIFY(writeFile(sources.demoFolder + sectionFile, sectionBytes));
    }
    QString const folder = m_root->filePath(QStringLiteral("data/praxel"));
    QByteArray const ownSection = R"({"name": "Свой раздел"})";
    if (before == Before::OwnSettings)
        QVERIFY(writeFile(folder + QStringLiteral("/Settings.json"), quietSettings));
    if (before == Before::OwnSection)
        QVERIFY(writeFile(folder + sectionFile, ownSection));
    // A regular file already has the staging name, so no folder can be made there. Both sources
    // are complete in this row, which leaves the staging as the only cause of
    // TrainingOrigin::Missing.
    if (before == Before::StagingIsAFile)
        QVERIFY(writeFile(folder + QStringLiteral("/.laying-out"), "not a folder"));

    TrainingOrigin const result = layOutUserTraining(folder, sources);

    QCOMPARE(result, origin);
    // The folder has to exist in every row, even when there was nothing to lay out in it.
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(fileBytes(folder + QStringLiteral("/Settings.json")), settingsAfter);
    // In the OwnSection row the user's bytes must survive while the settings beside them come from
    // the demo; the other copied rows get the source's section.
    if (origin == TrainingOrigin::FromSystem || origin == TrainingOrigin::FromDemo)
        QCOMPARE(fileBytes(folder + sectionFile), before == Before::OwnSection ? ownSection : sectionBytes);
    // No staging folder may remain, whether or not anything was copied. The row in which the test
    // itself put a file there is left out.
    if (before != Before::StagingIsAFile)
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.laying-out")));
    // Laid out once: a second start keeps what the first one made.
    if (origin != TrainingOrigin::Missing)
        QCOMPARE(layOutUserTraining(folder, sources), TrainingOrigin::Kept);
}

void TestCommandLine::sourcesOnWindowsLieBesideTheProgram_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("systemFolder");
    QTest::addColumn<QString>("demoFolder");
    QTest::newRow("an install folder with a space")
        << QStringLiteral("C:/Program Files/Praxel") << QStringLiteral("C:/Program Files/Praxel/training")
        << QStringLiteral("C:/Program Files/Praxel/demo");
    QTest::newRow("an install folder in Cyrillic")
        << QStringLiteral("D:/Программы/Праксель") << QStringLiteral("D:/Программы/Праксель/training")
        << QStringLiteral("D:/Программы/Праксель/demo");
    // The two leading slashes mark a network path and must not be merged into one.
    QTest::newRow("a program started from a network share")
        << QStringLiteral("//server/apps/praxel") << QStringLiteral("//server/apps/praxel/training")
        << QStringLiteral("//server/apps/praxel/demo");
    QTest::newRow("a program at a drive's root")
        << QStringLiteral("E:/") << QStringLiteral("E:/training") << QStringLiteral("E:/demo");
}

void TestCommandLine::sourcesOnWindowsLieBesideTheProgram()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, systemFolder);
    QFETCH(QString, demoFolder);

    // Only strings are compared and the folders need not exist, so these Windows paths are checked
    // on every platform.
    TrainingSources const sources = trainingSourcesBeside(programFolder);

    QCOMPARE(sources.systemFolder, systemFolder);
    QCOMPARE(sources.demoFolder, demoFolder);
}

void TestCommandLine::installedSourcesFollowThePlatform()
{
    TrainingSources const sources = installedTrainingSources();
#ifdef Q_OS_WIN
    // In this process it is the folder of the test program, because the function under test runs
    // here and not in the client.
    QString const programFolder = QCoreApplication::applicationDirPath();
    QCOMPARE(sources.systemFolder, programFolder + QStringLiteral("/training"));
    QCOMPARE(sources.demoFolder, programFolder + QStringLiteral("/demo"));
#else
    // Wherever the build installs to, the package's own folders under it.
    QVERIFY2(
        sources.systemFolder.endsWith(QStringLiteral("/praxel/training")), qPrintable(sources.systemFolder));
    QVERIFY2(
        sources.demoFolder.endsWith(QStringLiteral("/share/praxel/demo")), qPrintable(sources.demoFolder));
    // The endings checked above would also fit a relative path, which would depend on where the
    // program was started.
    QVERIFY(QDir::isAbsolutePath(sources.systemFolder) && QDir::isAbsolutePath(sources.demoFolder));
#endif
}

void TestCommandLine::userFolderIsInThePlatformsDataFolder()
{
#ifdef Q_OS_WIN
    // The shell's folder, which the test reads back through the environment's own name for it.
    QString const localAppData = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (localAppData.isEmpty())
        QSKIP("LOCALAPPDATA is not set in this environment");
    // One folder in two letter cases is one folder there.
    QCOMPARE(userTrainingFolder().toLower(),
        (QDir::cleanPath(localAppData) + QStringLiteral("/praxel")).toLower());
#else
    QByteArray const previous = qgetenv("XDG_DATA_HOME");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    bool const wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QString const dataHome = m_root->filePath(QStringLiteral("data"));
    // The environment holds bytes, so the path is encoded the way Qt encodes file names.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    QString const folder = userTrainingFolder();
    // Restored before the comparison: a failing QCOMPARE returns at once and would leave the
    // changed variable to the tests after it.
    if (wasSet)
        qputenv("XDG_DATA_HOME", previous);
    else
        qunsetenv("XDG_DATA_HOME");
    QCOMPARE(folder, dataHome + QStringLiteral("/praxel"));
#endif
}

// The application object created by this macro must exist before applicationDirPath is asked for
// the program's folder.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
