/*
 * Tests how the offered groups are put together from a local and a shared file, and what is
 * written back to the local one. A test writes its files into a fresh working folder, changes the
 * global settings(), calls GroupRegistry::loadGroups() and only then looks at groups(),
 * groupById() and the stored local copy. The registry and the settings are shared by the whole
 * process, so init() replaces the settings and each test loads the groups anew before reading
 * them.
 */
#include "groupregistry.h"
#include "jsonfile.h"
#include "settings.h"
#include "testfiles.h"

#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Both paths are relative, so they depend on the WorkingFolder of the fixture being the current
// folder.
QString const localFile = QStringLiteral("localData/Groups.json");
QString const sharedFile = QStringLiteral("shared/Groups.json");

// Maths is in both files, history only in the local one and art only in the shared one, so the
// three ids cover replacing, keeping and adding.
QUuid const mathsId(QStringLiteral("{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}"));
QUuid const historyId(QStringLiteral("{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}"));
QUuid const artId(QStringLiteral("{c3a5e7f9-1b2d-4e6f-8a0c-2e4f6a8c0e12}"));

// Keeps the order of the list, for the tests in which the order is part of what is checked.
QStringList groupNames(QList<Group> const& groups)
{
    QStringList names;
    for (Group const& group : groups)
        names << group.name;
    return names;
}

// For comparisons in which the order of the groups is not to matter.
QStringList sortedNames(QList<Group> const& groups)
{
    QStringList names = groupNames(groups);
    names.sort();
    return names;
}

// The groups of the file exactly as stored, or nothing when it holds no "groups" array.
QList<Group> storedGroups(QString const& path)
{
    // Checking for the array first keeps an unrelated or damaged file from being read as groups.
    // An empty result can therefore mean an empty list as well as no usable file; where that
    // matters, a test reads the JSON itself.
    QJsonObject object;
    if (!readJSON(path, object) || !object.value(QStringLiteral("groups")).isArray())
        return {};
    return Group::load(path);
}

// The json delimiter is needed because the text contains a closing bracket followed by a quote,
// after "местная", which would end a plain raw string.
QByteArray const localGroups = R"json({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики (местная)", "userNames": ["Абрамов"]},
    {"id": "{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}", "name": "Историки", "userNames": ["Быкова", "Антонов"]}
]})json";

// The maths group has the id of the local one but another name and other users, so it shows which
// version won. The users of the art group are listed in the reverse of their sorted order.
QByteArray const sharedGroups = R"({"groups": [
    {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Математики", "userNames": ["Волков"]},
    {"id": "{c3a5e7f9-1b2d-4e6f-8a0c-2e4f6a8c0e12}", "name": "Художники", "userNames": ["я", "Я", "z", "Z"]}
]})";

} // namespace

class TestGroupRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noSharedFileAndNoLocalFileGiveNothing();
    void localFileAloneIsOfferedAsItIsAndNotRewritten();
    void sharedGroupsWithoutAnyFileRewriteTheLocalFileEmpty();
    void sharedGroupReplacesLocalGroupOfTheSameId();
    void unreachableSharedFileLeavesTheLocalCopy_data();
    void unreachableSharedFileLeavesTheLocalCopy();
    void restrictionKeepsOnlyCustomGroups_data();
    void restrictionKeepsOnlyCustomGroups();
    void restrictionAppliesToTheLocalFileAlone();
    void unknownIdGivesTheEmptyGroup();
    void laterGroupOfARepeatedIdIsFound();
    void failedLocalSaveStillOffersTheGroups();

private:
    // Holds the folder for one test at a time; cleanup() drops it.
    std::unique_ptr<WorkingFolder> m_workDir;
};

void TestGroupRegistry::init()
{
    m_workDir = std::make_unique<WorkingFolder>();
    // Undoes what the previous test changed, such as groupsPath or areAllGroupsAllowed. Tests that
    // leave the restriction alone count on these settings allowing all groups.
    settings() = TrainingSettings(QStringLiteral("Settings.json"));
}

void TestGroupRegistry::cleanup()
{
    m_workDir.reset();
}

void TestGroupRegistry::noSharedFileAndNoLocalFileGiveNothing()
{
    GroupRegistry::loadGroups();
    QVERIFY(GroupRegistry::groups().isEmpty());
    // With no shared path set, loading must not create a local file.
    QVERIFY(!QFile::exists(localFile));
}

void TestGroupRegistry::localFileAloneIsOfferedAsItIsAndNotRewritten()
{
    QVERIFY(writeFile(localFile, localGroups));
    GroupRegistry::loadGroups();
    // The order is that of the file, while the user names come out sorted: Быкова, Антонов is
    // stored and Антонов, Быкова is offered.
    QCOMPARE(groupNames(GroupRegistry::groups()),
        (QStringList { QStringLiteral("Математики (местная)"), QStringLiteral("Историки") }));
    QCOMPARE(GroupRegistry::groupById(historyId).sortedUserNames,
        (QStringList { QStringLiteral("Антонов"), QStringLiteral("Быкова") }));
    // Compared byte for byte, so even saving the same groups in another layout would fail.
    QCOMPARE(fileBytes(localFile), localGroups);
}

void TestGroupRegistry::sharedGroupsWithoutAnyFileRewriteTheLocalFileEmpty()
{
    // Naming a shared file is what makes loading write the local copy, even though neither file
    // exists here.
    settings().groupsPath = sharedFile;
    GroupRegistry::loadGroups();
    QVERIFY(GroupRegistry::groups().isEmpty());
    QJsonObject object;
    QVERIFY(readJSON(localFile, object));
    // A missing "groups" key would give an undefined value, which is not equal to an empty array,
    // so the key must really be there.
    QCOMPARE(object.value(QStringLiteral("groups")), QJsonValue(QJsonArray()));
}

void TestGroupRegistry::sharedGroupReplacesLocalGroupOfTheSameId()
{
    QVERIFY(writeFile(localFile, localGroups));
    QVERIFY(writeFile(sharedFile, sharedGroups));
    settings().groupsPath = sharedFile;
    GroupRegistry::loadGroups();

    QList<Group> const& groups = GroupRegistry::groups();
    // The shared maths group takes the place of the local one at the front, history stays, and the
    // new art group is added at the end.
    QCOMPARE(groupNames(groups),
        (QStringList {
            QStringLiteral("Математики"), QStringLiteral("Историки"), QStringLiteral("Художники") }));
    Group const& maths = GroupRegistry::groupById(mathsId);
    QCOMPARE(maths.name, QStringLiteral("Математики"));
    // The group is replaced as a whole: Абрамов from the local version is gone, not merged with
    // Волков.
    QCOMPARE(maths.sortedUserNames, QStringList { QStringLiteral("Волков") });
    QCOMPARE(GroupRegistry::groupById(artId).sortedUserNames,
        (QStringList { QStringLiteral("Z"), QStringLiteral("z"), QStringLiteral("Я"), QStringLiteral("я") }));

    QList<Group> const stored = storedGroups(localFile);
    QCOMPARE(groupNames(stored), groupNames(groups));
    // The names were compared just before, so both lists have the same length and the index is
    // valid in each.
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(stored.at(i).userNames, groups.at(i).userNames);
}

void TestGroupRegistry::unreachableSharedFileLeavesTheLocalCopy_data()
{
    QTest::addColumn<QString>("sharedPath");
    QTest::addColumn<QByteArray>("sharedContent");
    QTest::newRow("shared file missing") << QStringLiteral("gone/Groups.json") << QByteArray();
    QTest::newRow("shared path is a folder") << QStringLiteral("shared") << QByteArray();
    // The text breaks off inside the array, so it does not parse at all. The next row is valid
    // JSON, but its top level is not an object.
    QTest::newRow("shared file malformed") << sharedFile << QByteArray(R"({"groups": [)");
    QTest::newRow("shared file holds an array") << sharedFile << QByteArray("[]");
}

void TestGroupRegistry::unreachableSharedFileLeavesTheLocalCopy()
{
    QFETCH(QString, sharedPath);
    QFETCH(QByteArray, sharedContent);
    // Made for every row, because in one of them the shared path is this folder itself. Empty
    // content means that the row wants no shared file written.
    QVERIFY(QDir().mkpath(QStringLiteral("shared")));
    if (!sharedContent.isEmpty())
        QVERIFY(writeFile(sharedPath, sharedContent));
    QVERIFY(writeFile(localFile, localGroups));
    settings().groupsPath = sharedPath;
    GroupRegistry::loadGroups();

    QCOMPARE(sortedNames(GroupRegistry::groups()),
        (QStringList { QStringLiteral("Историки"), QStringLiteral("Математики (местная)") }));
    // The local copy must survive a failed reading of the shared file and hold the same groups in
    // the same order as those offered.
    QCOMPARE(groupNames(storedGroups(localFile)), groupNames(GroupRegistry::groups()));
}

void TestGroupRegistry::restrictionKeepsOnlyCustomGroups_data()
{
    QTest::addColumn<QList<QUuid>>("customGroups");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("no custom group offers nothing") << QList<QUuid>() << QStringList();
    // The art id is given twice with a random one between, and the group must still be offered
    // once.
    QTest::newRow("unknown and repeated ids add nothing")
        << QList<QUuid> { artId, QUuid::createUuid(), artId } << QStringList { QStringLiteral("Художники") };
    QTest::newRow("two of three groups") << QList<QUuid> { historyId,
        mathsId } << QStringList { QStringLiteral("Историки"), QStringLiteral("Математики") };
}

void TestGroupRegistry::restrictionKeepsOnlyCustomGroups()
{
    QFETCH(QList<QUuid>, customGroups);
    QFETCH(QStringList, offered);
    QVERIFY(writeFile(localFile, localGroups));
    QVERIFY(writeFile(sharedFile, sharedGroups));
    settings().groupsPath = sharedFile;
    // The settings are set before loading, since the groups are checked right after that one call.
    settings().areAllGroupsAllowed = false;
    settings().customGroups = customGroups;
    GroupRegistry::loadGroups();

    QCOMPARE(sortedNames(GroupRegistry::groups()), offered);
    // The restriction reaches the saved copy too: with only the art id allowed, maths and history
    // are dropped from the local file as well.
    QCOMPARE(sortedNames(storedGroups(localFile)), offered);
}

void TestGroupRegistry::restrictionAppliesToTheLocalFileAlone()
{
    QVERIFY(writeFile(localFile, localGroups));
    settings().areAllGroupsAllowed = false;
    settings().customGroups = { historyId };
    GroupRegistry::loadGroups();
    // Without a shared path the restriction limits what is offered but leaves the file as it was,
    // with both groups in it.
    QCOMPARE(groupNames(GroupRegistry::groups()), QStringList { QStringLiteral("Историки") });
    // A group that is filtered out cannot be found by its id either.
    QVERIFY(GroupRegistry::groupById(mathsId).id.isNull());
    QCOMPARE(fileBytes(localFile), localGroups);
}

void TestGroupRegistry::unknownIdGivesTheEmptyGroup()
{
    QVERIFY(writeFile(localFile, localGroups));
    GroupRegistry::loadGroups();
    // Tries a random id and the null id; both must give a group with nothing in it.
    for (QUuid const& id : { QUuid::createUuid(), QUuid() }) {
        Group const& group = GroupRegistry::groupById(id);
        QVERIFY(group.id.isNull());
        QVERIFY(group.name.isEmpty());
        QVERIFY(group.userNames.isEmpty() && group.sortedUserNames.isEmpty());
    }
}

void TestGroupRegistry::laterGroupOfARepeatedIdIsFound()
{
    QVERIFY(writeFile(localFile, R"({"groups": [
        {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Первая", "userNames": ["Ан"]},
        {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Вторая", "userNames": ["Бо", "Ая"]}
    ]})"));
    GroupRegistry::loadGroups();
    QCOMPARE(groupNames(GroupRegistry::groups()),
        (QStringList { QStringLiteral("Первая"), QStringLiteral("Вторая") }));
    // Both groups stay in the list, but a lookup by their common id gives the later one.
    QCOMPARE(GroupRegistry::groupById(mathsId).name, QStringLiteral("Вторая"));
    QCOMPARE(GroupRegistry::groupById(mathsId).sortedUserNames,
        (QStringList { QStringLiteral("Ая"), QStringLiteral("Бо") }));
    // The earlier group keeps its own sorted names, so the two do not get mixed through the id
    // they share.
    QCOMPARE(GroupRegistry::groups().first().sortedUserNames, QStringList { QStringLiteral("Ан") });
}

void TestGroupRegistry::failedLocalSaveStillOffersTheGroups()
{
    // A file where the local data folder should be: the local copy can be neither read nor written.
    QVERIFY(writeFile(QStringLiteral("localData"), "not a folder"));
    QVERIFY(writeFile(sharedFile, sharedGroups));
    settings().groupsPath = sharedFile;
    GroupRegistry::loadGroups();
    QCOMPARE(sortedNames(GroupRegistry::groups()),
        (QStringList { QStringLiteral("Математики"), QStringLiteral("Художники") }));
    // The file standing in the way must be neither replaced nor changed by the attempt to save.
    QCOMPARE(fileBytes(QStringLiteral("localData")), QByteArray("not a folder"));
}

// Nothing here uses widgets or windows, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestGroupRegistry)
#include "tst_groupregistry.moc"
