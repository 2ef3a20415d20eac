/*
 * Checks how the editor's command line is read, in two ways. Help, version and wrong lines are
 * tried on the built program, run as a separate process without a display, and judged by its two
 * output streams and its exit code. Lines that should open the window go straight to
 * readEditorCommandLine() in this process, and the result is inspected: whether to run, what to
 * print and which path to open. Most tests take their rows from a function of the same name ending
 * in _data.
 */
#include "editorcommandline.h"

#include "programrun.h"
#include "qtoptionrows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// KVK_EDITOR_PROGRAM and KVK_PROJECT_VERSION have to be defined by the build as quoted strings,
// since they are used as literals; the version is joined to the text around it when compiled.
QString const editorProgram = QStringLiteral(KVK_EDITOR_PROGRAM);
QString const versionLine = QStringLiteral("praxel-editor " KVK_PROJECT_VERSION "\n");
QString const usage
    = QStringLiteral("Использование: praxel-editor [параметры] [ПАПКА]\nПодробнее: praxel-editor --help\n");
} // namespace

class TestEditorCommandLine : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionPrintAndExitWithoutAWindow_data();
    void helpAndVersionPrintAndExitWithoutAWindow();
    void wrongLineIsReportedAndRunsNothing_data();
    void wrongLineIsReportedAndRunsNothing();
    void qtOptionsPassTheEarlyReading_data();
    void qtOptionsPassTheEarlyReading();
    void aGivenFolderOrSettingsFileIsToBeOpened_data();
    void aGivenFolderOrSettingsFileIsToBeOpened();
    void withoutAPathNothingIsToBeOpened();
};

void TestEditorCommandLine::helpAndVersionPrintAndExitWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");
    // Fragments that must each occur somewhere in the help, so its wording and layout can change
    // around them.
    QStringList const options
        = { QStringLiteral("Использование: praxel-editor"), QStringLiteral("Редактор разделов"),
              QStringLiteral("-h, --help"), QStringLiteral("-v, --version"), QStringLiteral("ПАПКА") };
    QTest::newRow("--help lists the options") << QStringList { QStringLiteral("--help") } << options;
    QTest::newRow("-h lists them too") << QStringList { QStringLiteral("-h") } << options;
    // The unknown option comes first on the line, and help still wins: no error, exit code 0.
    QTest::newRow("--help is answered before a wrong option is noticed")
        << QStringList { QStringLiteral("--no-such-option"), QStringLiteral("--help") } << options;
    QTest::newRow("--version prints the name and the version")
        << QStringList { QStringLiteral("--version") } << QStringList { versionLine };
    QTest::newRow("-v prints them too")
        << QStringList { QStringLiteral("-v") } << QStringList { versionLine };
}

void TestEditorCommandLine::helpAndVersionPrintAndExitWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, printed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    ProgramRun const run = runWithoutDisplay(editorProgram, arguments, folder.path());

    QVERIFY(run.finished);
    for (QString const& text : qAsConst(printed))
        QVERIFY2(run.output.contains(text), qPrintable(run.output));
    // The answer belongs on standard output alone, so the error stream has to stay empty.
    QCOMPARE(run.error, QString());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    // The folder was empty before the run; hidden entries are counted as well, so any file the
    // program left there fails the test.
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestEditorCommandLine::wrongLineIsReportedAndRunsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("an unknown option") << QStringList { QStringLiteral("--no-such-option") }
                                       << QStringLiteral("Неизвестный параметр «no-such-option».");
    // Nothing is created in the temporary folder, so "sections" does not exist there.
    QTest::newRow("a path that names nothing")
        << QStringList { QStringLiteral("sections") } << QStringLiteral("нет ни папки, ни файла «sections»");
    // The folder "." exists, so the first path is accepted and the complaint is about the second.
    QTest::newRow("a second path") << QStringList { QStringLiteral("."), QStringLiteral("sections") }
                                   << QStringLiteral("лишний аргумент «sections»");
    // "sections" names nothing here either, but the unknown option is what gets reported.
    QTest::newRow("an option of the client's") << QStringList { QStringLiteral("--training"),
        QStringLiteral("sections") } << QStringLiteral("Неизвестный параметр «training».");
    // "-style fusion" has to be taken out as a pair; if "fusion" were left behind, it would be
    // read as a path.
    QTest::newRow("a wrong option after Qt's own") << QStringList {
        QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--no-such-option")
    } << QStringLiteral("Неизвестный параметр «no-such-option».");
}

// Without a display, as from a console or a script: the usage is printed and the status is 2,
// before any window system is reached.
void TestEditorCommandLine::wrongLineIsReportedAndRunsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    ProgramRun const run = runWithoutDisplay(editorProgram, arguments, folder.path());

    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QString());
    // Compared whole, so no other message may slip in. For the missing path the text is
    // "praxel-editor: нет ни папки, ни файла «sections»", a line break, then the two usage lines.
    QCOMPARE(run.error, QStringLiteral("praxel-editor: ") + why + QLatin1Char('\n') + usage);
}

void TestEditorCommandLine::qtOptionsPassTheEarlyReading_data()
{
    // The shared rows have to provide the column "qtArguments", which the test fetches by that
    // name.
    addQtOptionRows();
}

void TestEditorCommandLine::qtOptionsPassTheEarlyReading()
{
    QFETCH(QStringList, qtArguments);
    // The program's name stays first, as in a real argument list. Once Qt's options are removed
    // nothing else should remain, so the line reads as a plain start.
    EditorCommandLine const line
        = readEditorCommandLine(withoutQtOptions(QStringList { editorProgram } + qtArguments));
    QVERIFY(line.run);
    QCOMPARE(line.exitCode, 0);
    QCOMPARE(line.output + line.error, QString());
}

void TestEditorCommandLine::aGivenFolderOrSettingsFileIsToBeOpened_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a sections folder") << QStringLiteral("sections") << QStringLiteral("sections");
    QTest::newRow("a training's settings file")
        << QStringLiteral("Settings.json") << QStringLiteral("Settings.json");
    QTest::newRow("a folder given with a trailing separator")
        << QStringLiteral("sections/") << QStringLiteral("sections");
}

// The window opens it (EditorWindow::openGivenPath, tested with the window); relative paths
// count from the folder the editor was started in, as a desktop's file manager starts it.
void TestEditorCommandLine::aGivenFolderOrSettingsFileIsToBeOpened()
{
    QFETCH(QString, given);
    QFETCH(QString, opened);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sections")));
    // An empty file is enough: reading the command line only has to find it, not understand it.
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("Settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.close();
    QString const before = QDir::currentPath();
    // The current folder belongs to the whole process. It is changed just for the call and put
    // back before the checks, so a failing check cannot leave later tests in a folder that is
    // being deleted.
    QVERIFY(QDir::setCurrent(folder.path()));

    EditorCommandLine const line = readEditorCommandLine({ editorProgram, given });

    QVERIFY(QDir::setCurrent(before));
    QVERIFY(line.run);
    QCOMPARE(line.exitCode, 0);
    QCOMPARE(line.output + line.error, QString());
    // Canonical paths are compared, so a temporary folder reached through a symbolic link, or a
    // trailing slash as in "sections/", makes no difference.
    QCOMPARE(QFileInfo(line.openPath).canonicalFilePath(),
        QFileInfo(QDir(folder.path()).filePath(opened)).canonicalFilePath());
    // The path has to be absolute already, so that it stays right when the current folder changes.
    QVERIFY(QFileInfo(line.openPath).isAbsolute());
}

void TestEditorCommandLine::withoutAPathNothingIsToBeOpened()
{
    EditorCommandLine const line = readEditorCommandLine({ editorProgram });
    QVERIFY(line.run);
    // A line without a path is not an error: the editor runs, with nothing to open.
    QCOMPARE(line.openPath, QString());
}

QTEST_MAIN(TestEditorCommandLine)
#include "tst_editorcommandline.moc"
