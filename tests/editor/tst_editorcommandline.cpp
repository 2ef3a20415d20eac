#include "editorcommandline.h"

#include "qtoptionrows.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString const editorProgram = QStringLiteral(KVK_EDITOR_PROGRAM);
QString const versionLine = QStringLiteral("praxel-editor " KVK_PROJECT_VERSION "\n");
// The start of a sanitized build takes a while.
int const processTimeoutMs = 60000;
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
};

void TestEditorCommandLine::helpAndVersionPrintAndExitWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("printed");
    QStringList const options = { QStringLiteral("Usage: "), QStringLiteral("section editor"),
        QStringLiteral("-h, --help"), QStringLiteral("-v, --version") };
    QTest::newRow("--help lists the options") << QStringList { QStringLiteral("--help") } << options;
    QTest::newRow("-h lists them too") << QStringList { QStringLiteral("-h") } << options;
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
    // Qt's default platform and no display to reach: an editor that set up its window system
    // would fail here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(editorProgram, arguments);
    QVERIFY(process.waitForFinished(processTimeoutMs));

    // A Windows program's standard output is in text mode, which ends each line with "\r\n".
    QString const output = QString::fromLocal8Bit(process.readAllStandardOutput())
                               .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QString const& text : qAsConst(printed))
        QVERIFY2(output.contains(text), qPrintable(output));
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), QString());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestEditorCommandLine::wrongLineIsReportedAndRunsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("an unknown option") << QStringList { QStringLiteral("--no-such-option") }
                                       << QStringLiteral("praxel-editor: Unknown option 'no-such-option'.\n");
    QTest::newRow("an argument that is no option")
        << QStringList { QStringLiteral("sections") }
        << QStringLiteral("praxel-editor: unexpected argument 'sections'\n");
    QTest::newRow("an option of the client's") << QStringList { QStringLiteral("--training"),
        QStringLiteral("sections") } << QStringLiteral("praxel-editor: Unknown option 'training'.\n");
}

void TestEditorCommandLine::wrongLineIsReportedAndRunsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    arguments.prepend(editorProgram);

    EditorCommandLine const line = readEditorCommandLine(arguments, true);

    QVERIFY(!line.run);
    QCOMPARE(line.exitCode, 1);
    QCOMPARE(line.output, QString());
    QCOMPARE(line.error, error + QStringLiteral("Try 'praxel-editor --help'.\n"));
}

void TestEditorCommandLine::qtOptionsPassTheEarlyReading_data()
{
    addQtOptionRows();
}

void TestEditorCommandLine::qtOptionsPassTheEarlyReading()
{
    QFETCH(QStringList, qtArguments);
    EditorCommandLine const early = readEditorCommandLine(QStringList { editorProgram } + qtArguments, false);
    QVERIFY(early.run);
    QCOMPARE(early.error, QString());
    // What the application object leaves after taking its own options is read strictly.
    EditorCommandLine const strict = readEditorCommandLine({ editorProgram }, true);
    QVERIFY(strict.run);
    QCOMPARE(strict.exitCode, 0);
    QCOMPARE(strict.output + strict.error, QString());
}

QTEST_MAIN(TestEditorCommandLine)
#include "tst_editorcommandline.moc"
