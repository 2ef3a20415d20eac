/*
 * Tests how TrainingSettings reads, keeps and writes a JSON settings file, and where it places the
 * local data folder. The read tests write a small file into a temporary folder of their own, call
 * read() and look at which values were kept, taken or reset. The save tests call write() and then
 * look at the file through a second TrainingSettings or through readJSON. The local data tests ask
 * for paths inside another working folder and check them after it has been restored.
 */
#include "jsonfile.h"
#include "trainingsettings.h"

#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives the path of "Settings.json" in `dir`, or a null string if it could not be opened or
// written in full. A further call on the same folder replaces the former content. The file is
// closed on return, so it can be read at once.
QString writeSettingsFile(QTemporaryDir const& dir, QByteArray const& content)
{
    QString const path = dir.filePath(QStringLiteral("Settings.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Runs `body` with the working folder set to `path`, then restores it.
template <typename Body> void inWorkingFolder(QString const& path, Body body)
{
    CurrentFolder const entered(path);
    // QVERIFY leaves only this helper when it fails: `body` is skipped and the calling test goes
    // on, with the strings that `body` was to fill still empty, so its own comparisons fail.
    QVERIFY(entered.isEntered());
    body();
}

} // namespace

class TestTrainingSettings : public QObject {
    Q_OBJECT

private slots:
    void freshRecordHasDefaults();
    void unreadableFileLeavesRecordUnchanged_data();
    void unreadableFileLeavesRecordUnchanged();
    void emptyObjectKeepsStringsAndResetsTheRest();
    void mistypedKeysFallBack();
    void loginTypeIsMatchedExactly_data();
    void loginTypeIsMatchedExactly();
    void customGroupsSkipUnusableIds();
    void solutionsFolderMustBeAFolder();
    void roundTripKeepsEveryMember();
    void writeStoresNineKeysAndUnnamedTypeAsEmpty();
    void keysOfNoMemberSurviveASave();
    void localDataFolderIsMadeInWorkingFolder();
    void localDataFileIsTakenAsItIs();
};

void TestTrainingSettings::freshRecordHasDefaults()
{
    TrainingSettings const s(QStringLiteral("x.json"));
    QCOMPARE(s.filePath, QStringLiteral("x.json"));
    QVERIFY(s.lastLogin.isEmpty() && s.sectionsPath.isEmpty() && s.groupsPath.isEmpty());
    QCOMPARE(s.loginType, FirstNameAndSurname);
    QVERIFY(s.areAllGroupsAllowed);
    QVERIFY(s.customGroups.isEmpty());
    QCOMPARE(s.answerType(), int(LocalAnswers));
}

void TestTrainingSettings::unreadableFileLeavesRecordUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("malformed JSON") << QByteArray(R"({"loginType": "Login",)");
    QTest::newRow("array at the top") << QByteArray(R"([{"loginType": "Login"}])");
}

void TestTrainingSettings::unreadableFileLeavesRecordUnchanged()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    TrainingSettings s(writeSettingsFile(dir, content));
    // The preset value is neither the default FirstNameAndSurname nor the "Login" in the rows, so
    // a reset and a partly applied file would both show up as a difference.
    s.loginType = OnlyFromGroup;
    s.sectionsPath = QStringLiteral("kept");
    QVERIFY(!s.read());
    QCOMPARE(s.loginType, OnlyFromGroup);
    QCOMPARE(s.sectionsPath, QStringLiteral("kept"));

    TrainingSettings missing(dir.filePath(QStringLiteral("none.json")));
    QVERIFY(!missing.read());
    // Braces make this an object; with round brackets the line would declare a function.
    TrainingSettings unnamed { QString() };
    QVERIFY(!unnamed.read());
}

// An object without keys is a successful read. lastLogin, solutionsPath and areAllGroupsAllowed
// keep their values, while loginType goes back to FirstNameAndSurname and customGroups is emptied.
void TestTrainingSettings::emptyObjectKeepsStringsAndResetsTheRest()
{
    QTemporaryDir dir;
    TrainingSettings s(writeSettingsFile(dir, "{}"));
    s.lastLogin = QStringLiteral("ivanov");
    s.solutionsPath = dir.path();
    s.areAllGroupsAllowed = false;
    s.loginType = Login;
    s.customGroups = { QUuid::createUuid() };
    QVERIFY(s.read());
    QCOMPARE(s.lastLogin, QStringLiteral("ivanov"));
    QVERIFY(!s.areAllGroupsAllowed);
    QCOMPARE(s.loginType, FirstNameAndSurname);
    QVERIFY(s.customGroups.isEmpty());
    // solutionsPath was kept and names an existing folder, which makes this ServerAnswers; a fresh
    // record gives LocalAnswers.
    QCOMPARE(s.answerType(), int(ServerAnswers));
}

void TestTrainingSettings::mistypedKeysFallBack()
{
    QTemporaryDir dir;
    // One wrong type does not spoil the rest: groupsPath is still taken, and a key that no member
    // has is passed over. customGroups holds a well-formed id, but as a bare string and not in an
    // array, so it gives no group.
    TrainingSettings s(writeSettingsFile(dir, R"({
        "lastLogin": 12, "sectionsPath": ["a"], "groupsPath": "g.json",
        "areAllGroupsAllowed": "no", "customGroups": "{00000000-0000-0000-0000-000000000001}",
        "unknownKey": true
    })"));
    s.lastLogin = QStringLiteral("before");
    QVERIFY(s.read());
    QCOMPARE(s.lastLogin, QStringLiteral("before"));
    QVERIFY(s.sectionsPath.isEmpty());
    QCOMPARE(s.groupsPath, QStringLiteral("g.json"));
    QVERIFY(s.areAllGroupsAllowed);
    QVERIFY(s.customGroups.isEmpty());
}

void TestTrainingSettings::loginTypeIsMatchedExactly_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    // The raw strings keep their inner quotes because the value is pasted into the JSON as it
    // stands; the bare 0 further down is therefore a number.
    QTest::newRow("Login") << QByteArray(R"("Login")") << int(Login);
    QTest::newRow("OnlyFromGroup") << QByteArray(R"("OnlyFromGroup")") << int(OnlyFromGroup);
    QTest::newRow("FirstNameAndSurname")
        << QByteArray(R"("FirstNameAndSurname")") << int(FirstNameAndSurname);
    QTest::newRow("other letter case") << QByteArray(R"("login")") << int(FirstNameAndSurname);
    QTest::newRow("a number") << QByteArray("0") << int(FirstNameAndSurname);
    QTest::newRow("empty string") << QByteArray(R"("")") << int(FirstNameAndSurname);
    QTest::newRow("unknown name") << QByteArray(R"("ByCard")") << int(FirstNameAndSurname);
}

void TestTrainingSettings::loginTypeIsMatchedExactly()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QTemporaryDir dir;
    TrainingSettings s(writeSettingsFile(dir, "{\"loginType\": " + value + "}"));
    // The start value always differs from the expected one, so the test passes only if read()
    // assigns it: the "login" row starts at OnlyFromGroup and must end at FirstNameAndSurname.
    s.loginType = OnlyFromGroup == expected ? Login : OnlyFromGroup;
    QVERIFY(s.read());
    QCOMPARE(int(s.loginType), expected);
}

void TestTrainingSettings::customGroupsSkipUnusableIds()
{
    QTemporaryDir dir;
    QUuid const id = QUuid::createUuid();
    QByteArray const idText = id.toString().toLatin1();
    // Of the five entries the text, the number and the null id are dropped. The last two are the
    // same id with its braces and without them, as mid(1, 36) cuts them off the 38 characters.
    // Both parse and the repeat is kept, hence { id, id }.
    TrainingSettings s(writeSettingsFile(dir,
        R"({"customGroups": ["not a uuid", 5,
        "{00000000-0000-0000-0000-000000000000}", ")"
            + idText + R"(", ")" + idText.mid(1, 36) + R"("]})"));
    QVERIFY(s.read());
    QCOMPARE(s.customGroups, (QList<QUuid> { id, id }));
}

void TestTrainingSettings::solutionsFolderMustBeAFolder()
{
    QTemporaryDir dir;
    QString const filePath = writeSettingsFile(dir, "{}");
    // This call overwrites the same file, so solutionsPath names the settings file itself:
    // something that exists but is no folder.
    TrainingSettings s(writeSettingsFile(dir, R"({"solutionsPath": ")" + filePath.toUtf8() + R"("})"));
    QVERIFY(s.read());
    QCOMPARE(s.answerType(), int(LocalAnswers));

    TrainingSettings missing(writeSettingsFile(
        dir, R"({"solutionsPath": ")" + dir.filePath(QStringLiteral("gone")).toUtf8() + R"("})"));
    QVERIFY(missing.read());
    QCOMPARE(missing.answerType(), int(LocalAnswers));
}

void TestTrainingSettings::roundTripKeepsEveryMember()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Settings.json"));
    TrainingSettings written(path);
    written.lastLogin = QStringLiteral("petrova");
    written.lastFirstName = QStringLiteral("Алёна");
    written.lastSurname = QStringLiteral("Петрова");
    written.sectionsPath = QStringLiteral("sections");
    written.solutionsPath = dir.path();
    written.groupsPath = QStringLiteral("shared/Groups.json");
    written.loginType = OnlyFromGroup;
    written.areAllGroupsAllowed = false;
    written.customGroups = { QUuid::createUuid(), QUuid::createUuid() };
    QVERIFY(written.write());

    TrainingSettings read(path);
    QVERIFY(read.read());
    QCOMPARE(read.lastLogin, written.lastLogin);
    QCOMPARE(read.lastFirstName, written.lastFirstName);
    QCOMPARE(read.lastSurname, written.lastSurname);
    QCOMPARE(read.sectionsPath, written.sectionsPath);
    QCOMPARE(read.solutionsPath, written.solutionsPath);
    QCOMPARE(read.groupsPath, written.groupsPath);
    QCOMPARE(read.loginType, written.loginType);
    QCOMPARE(read.areAllGroupsAllowed, written.areAllGroupsAllowed);
    QCOMPARE(read.customGroups, written.customGroups);
    QVERIFY(read.solutionsDirExists);
}

void TestTrainingSettings::writeStoresNineKeysAndUnnamedTypeAsEmpty()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Settings.json"));
    TrainingSettings s(path);
    s.loginType = static_cast<LoginType>(7);
    // This member must leave no key behind: solutionsDirExists is not among the nine names below.
    s.solutionsDirExists = true;
    s.customGroups = { QUuid::createUuid() };
    QVERIFY(s.write());

    QJsonObject object;
    QVERIFY(readJSON(path, object));
    QStringList const keys { QStringLiteral("areAllGroupsAllowed"), QStringLiteral("customGroups"),
        QStringLiteral("groupsPath"), QStringLiteral("lastFirstName"), QStringLiteral("lastLogin"),
        QStringLiteral("lastSurname"), QStringLiteral("loginType"), QStringLiteral("sectionsPath"),
        QStringLiteral("solutionsPath") };
    QCOMPARE(object.keys(), keys);
    // A missing key would also read as an empty string; the key list above has already shown that
    // it is there.
    QCOMPARE(object.value(QStringLiteral("loginType")).toString(), QString());
    QString const storedId = object.value(QStringLiteral("customGroups")).toArray().at(0).toString();
    QCOMPARE(storedId, s.customGroups.first().toString());
    QCOMPARE(storedId, storedId.toLower());
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    QCOMPARE(storedId.size(), 38);

    TrainingSettings back(path);
    QVERIFY(back.read());
    QCOMPARE(back.loginType, FirstNameAndSurname);
}

void TestTrainingSettings::keysOfNoMemberSurviveASave()
{
    QTemporaryDir dir;
    TrainingSettings s(writeSettingsFile(dir, R"({
        "loginType": "Login", "комментарий": "класс 5Б", "futureKey": {"depth": [1, 2]}
    })"));
    QVERIFY(s.read());
    s.loginType = OnlyFromGroup;
    QVERIFY(s.write());

    QJsonObject object;
    QVERIFY(readJSON(s.filePath, object));
    QCOMPARE(object.value(QStringLiteral("комментарий")).toString(), QStringLiteral("класс 5Б"));
    QCOMPARE(object.value(QStringLiteral("futureKey")).toObject(),
        QJsonDocument::fromJson(R"({"depth": [1, 2]})").object());
    QCOMPARE(object.value(QStringLiteral("loginType")).toString(), QStringLiteral("OnlyFromGroup"));
    // The nine keys of the record plus the two foreign ones; loginType is one of the nine and was
    // replaced, not added.
    QCOMPARE(object.size(), 11);
}

void TestTrainingSettings::localDataFolderIsMadeInWorkingFolder()
{
    QTemporaryDir dir;
    QString dataPath;
    QString groupsPath;
    inWorkingFolder(dir.path(), [&] {
        // The settings path points to another folder, so the result shows that "localData" follows
        // the working folder and not the settings file.
        TrainingSettings const s(QStringLiteral("elsewhere/Settings.json"));
        dataPath = s.localDataPath();
        groupsPath = s.localGroupsPath();
    });
    QCOMPARE(dataPath, QDir(dir.path()).absoluteFilePath(QStringLiteral("localData")));
    QVERIFY(QFileInfo(dataPath).isDir());
    QCOMPARE(groupsPath, QDir(dataPath).absoluteFilePath(QStringLiteral("Groups.json")));
    QVERIFY(!QFile::exists(groupsPath));
}

void TestTrainingSettings::localDataFileIsTakenAsItIs()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("localData")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString dataPath;
    inWorkingFolder(dir.path(), [&] { dataPath = TrainingSettings(QString()).localDataPath(); });
    // An ordinary file that already holds the name is neither replaced nor refused: its path comes
    // back and it stays a file.
    QCOMPARE(dataPath, QFileInfo(file.fileName()).absoluteFilePath());
    QVERIFY(QFileInfo(dataPath).isFile());
}

// Nothing here needs a window, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTrainingSettings)
#include "tst_trainingsettings.moc"
