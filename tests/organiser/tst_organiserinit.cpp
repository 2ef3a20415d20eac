/*
 * Runs the organiser tool's init command against a temporary folder and checks the exit code, the
 * printed text and what stands on disk afterwards. The tests tell three outcomes apart: 0 for a
 * training that was made, 1 for a folder that cannot take one, 2 for a wrong command line. Where
 * init succeeds, the result is opened again through Training::open, so the files are judged by a
 * reader of trainings and not by their text alone.
 */
#include "organiserfixture.h"

#include "group.h"
#include "jsonfile.h"
#include "testfiles.h"
#include "training.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString const settingsName = QStringLiteral("Settings.json");

} // namespace

class TestOrganiserInit : public QObject {
    Q_OBJECT

private slots:
    void aNewFolderGetsATrainingTheClientReads();
    void aFolderWithSettingsIsRefusedAndLeftAlone_data();
    void aFolderWithSettingsIsRefusedAndLeftAlone();
    void whatIsThereAlreadyIsKept();
    void aFileWhereAFolderGoesStopsBeforeTheSettings();
    void theFolderMustBeGivenOnce_data();
    void theFolderMustBeGivenOnce();
};

void TestOrganiserInit::aNewFolderGetsATrainingTheClientReads()
{
    QTemporaryDir dir;
    // Neither level of this path exists yet, and its names hold a space and Cyrillic letters, so
    // init has to make the parent folder as well and carry such names through unchanged.
    QString const folder = dir.filePath(QStringLiteral("Новое обучение/весна"));
    ToolRun const run = runOrganiser({ QStringLiteral("init"), folder });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains(QDir::toNativeSeparators(folder)), qPrintable(run.output));

    Training const training = Training::open(folder);
    QVERIFY(training.settingsProblem.isNull());
    QCOMPARE(training.settings.sectionsPath, QStringLiteral("sections"));
    QCOMPARE(training.settings.solutionsPath, QStringLiteral("shared/solutions"));
    QCOMPARE(training.settings.groupsPath, QStringLiteral("shared/Groups.json"));
    QCOMPARE(training.settings.loginType, FirstNameAndSurname);
    QVERIFY(training.settings.areAllGroupsAllowed);
    QVERIFY(QFileInfo(training.sectionsFolder()).isDir());
    QVERIFY(QFileInfo(training.solutionsFolder()).isDir());
    QJsonObject groups;
    QVERIFY(readJSON(training.groupsFile(), groups));
    // The whole object is compared, so a groups file with a further key, or with a group already
    // in it, would fail.
    QCOMPARE(groups, QJsonObject({ { QStringLiteral("groups"), QJsonArray() } }));
}

void TestOrganiserInit::aFolderWithSettingsIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a settings file is there") << 0;
    QTest::newRow("a folder stands in the settings file's place") << 1;
    QTest::newRow("a link to a missing file stands in its place") << 2;
}

void TestOrganiserInit::aFolderWithSettingsIsRefusedAndLeftAlone()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    QString const settings = dir.filePath(settingsName);
    if (kind == 0)
        QVERIFY(writeFile(settings, R"({"sectionsPath": "мои разделы"})"));
    else if (kind == 1)
        QVERIFY(QDir(dir.path()).mkdir(settingsName));
    else {
        // The skip stands in this branch alone, so the other two rows still run where such links
        // cannot be made.
        KVK_SKIP_WITHOUT_UNIX_FILES();
        // The target is never made, so the link dangles. QFileInfo::exists follows links and
        // answers false for such a one, so a check by that call alone would take the place as
        // free.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.json")), settings));
    }
    QStringList const before = treeState(dir.path());

    ToolRun const run = runOrganiser({ QStringLiteral("init"), dir.path() });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(
                 QStringLiteral("уже есть файл настроек: обучение не создано, ничего не записано")),
        qPrintable(run.errors));
    QCOMPARE(treeState(dir.path()), before);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sections"))));
}

void TestOrganiserInit::whatIsThereAlreadyIsKept()
{
    QTemporaryDir dir;
    // The text has a line break and spacing that a JSON writer would not reproduce, so comparing
    // the bytes later shows that the file was left alone, not read and written again.
    QByteArray const groups = R"({"groups": [{"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}",
        "name": "Учителя математики", "userNames": ["Абрамов Олег"]}]})";
    QString const groupsFile = dir.filePath(QStringLiteral("shared/Groups.json"));
    QString const sectionFile = dir.filePath(QStringLiteral("sections/Этика/Этика.kvs"));
    QVERIFY(writeFile(groupsFile, groups));
    QVERIFY(writeFile(sectionFile, R"({"id": "{aaaaaaaa-0000-4000-8000-000000000001}", "name": "Этика"})"));

    ToolRun const run = runOrganiser({ QStringLiteral("init"), dir.path() });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fileBytes(groupsFile), groups);
    QVERIFY(QFileInfo(sectionFile).isFile());
    QCOMPARE(Training::open(dir.path()).settings.groupsPath, QStringLiteral("shared/Groups.json"));
}

void TestOrganiserInit::aFileWhereAFolderGoesStopsBeforeTheSettings()
{
    QTemporaryDir dir;
    // A plain file named shared blocks shared/solutions, whose parent folder it would have to be.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("shared")), "не папка"));
    ToolRun const run = runOrganiser({ QStringLiteral("init"), dir.path() });
    QCOMPARE(run.exitCode, 1);
    QString const folder = QDir::toNativeSeparators(dir.filePath(QStringLiteral("shared/solutions")));
    QCOMPARE(run.errors.trimmed(), QStringLiteral("Не удалось создать папку %1.").arg(folder));
    // The settings have to come after the folders: a settings file left by this failed run would
    // make the next init be refused, as the test for a folder with settings expects.
    QVERIFY(!QFileInfo::exists(dir.filePath(settingsName)));
}

void TestOrganiserInit::theFolderMustBeGivenOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("no folder") << QStringList() << QStringLiteral("Команде init нужна папка нового обучения");
    QTest::newRow("two folders") << QStringList { QStringLiteral("a"), QStringLiteral("b") }
                                 << QStringLiteral("Лишний аргумент: b");
    QTest::newRow("an option init does not know") << QStringList { QStringLiteral("--into"),
        QStringLiteral("a") } << QStringLiteral("Неизвестный параметр: --into");
}

void TestOrganiserInit::theFolderMustBeGivenOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QTemporaryDir dir;
    ToolRun const run = runOrganiser(QStringList { QStringLiteral("init") } + arguments, dir.path());
    QCOMPARE(run.exitCode, 2);
    // Only the first line is compared, so the tool may print more after the reason.
    QCOMPARE(run.errors.split(QLatin1Char('\n')).first().trimmed(), error);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestOrganiserInit)
#include "tst_organiserinit.moc"
