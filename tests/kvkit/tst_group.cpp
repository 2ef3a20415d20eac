/*
 * Tests Group: its validity rule, its JSON form, its sorting, and loading and saving lists of
 * groups. Groups are either built in memory or read from JSON that a test writes into its own
 * temporary directory, so no state is shared between tests beyond two constant ids. Loading is
 * expected to be lenient, dropping bad entries and giving an empty list for an unusable file,
 * while saving reports failure and leaves an existing file alone. Member names live in an
 * unordered set, and a sorted list is filled from it only by sort(), so the tests compare sets
 * unless order is the point.
 */
#include "group.h"
#include "jsonfile.h"
#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path of the new file, or an empty string if it can't be opened or is written only in
// part. The QFile is closed when the function returns, so the content is on disk before a caller
// reads it.
QString writeFile(QTemporaryDir const& dir, QByteArray const& content)
{
    QString const path = dir.filePath(QStringLiteral("Groups.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Turns a list into a set for comparisons where order must not count. Duplicates collapse, so a
// caller that cares about them has to check the list's size as well.
QSet<QString> names(QStringList const& list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Both ids are in the braced lower-case form that toJson() is expected to write, so they can be
// compared with its output as plain text.
QString const firstId = QStringLiteral("{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}");
QString const secondId = QStringLiteral("{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}");

} // namespace

// None of the tests needs init() or cleanup(), because those that touch the disk own a local
// QTemporaryDir that vanishes with them.
class TestGroup : public QObject {
    Q_OBJECT

private slots:
    void newGroupsHaveOwnIdsAndNoName();
    void validityNeedsIdAndName_data();
    void validityNeedsIdAndName();
    void loadKeepsOnlyValidGroups();
    void loadKeepsGroupsOfTheSameId();
    void unreadableFileGivesNoGroups_data();
    void unreadableFileGivesNoGroups();
    void userNamesAreASet();
    void idIsReadInAnyFormAndWrittenBracedLowerCase_data();
    void idIsReadInAnyFormAndWrittenBracedLowerCase();
    void sortUsesPlainCodeUnitOrder_data();
    void sortUsesPlainCodeUnitOrder();
    void saveThenLoadKeepsGroupsInOrder();
    void failedSaveKeepsTheOldFile();
};

void TestGroup::newGroupsHaveOwnIdsAndNoName()
{
    Group const first = Group::createGroup();
    Group const second = Group::createGroup();
    QVERIFY(!first.id.isNull());
    QVERIFY(first.id != second.id);
    QVERIFY(first.name.isEmpty() && first.userNames.isEmpty());
    // A new group has an id but no name yet, so it is not valid until the caller names it. Saved
    // as it is, it would be dropped by the next load.
    QVERIFY(!first.isValid());
    // Only createGroup() draws an id; a default-constructed group has a null one.
    QVERIFY(Group().id.isNull());
}

void TestGroup::validityNeedsIdAndName_data()
{
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("id and name") << QUuid(firstId) << QStringLiteral("Группа 1") << true;
    QTest::newRow("name without id") << QUuid() << QStringLiteral("Группа 1") << false;
    QTest::newRow("id without name") << QUuid(firstId) << QString() << false;
}

void TestGroup::validityNeedsIdAndName()
{
    QFETCH(QUuid, id);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    Group group;
    group.id = id;
    group.name = name;
    group.userNames = { QString() }; // an empty member never makes a group invalid
    QCOMPARE(group.isValid(), valid);
}

// Of five entries only the last survives. The others lack a name, hold an id that can't be parsed,
// hold a number as id, or are no object at all, and none of them stops the loading of those that
// follow.
void TestGroup::loadKeepsOnlyValidGroups()
{
    QTemporaryDir dir;
    QString const path = writeFile(dir, R"({"groups": [
        {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "userNames": ["Иванов"]},
        {"id": "not a uuid", "name": "Без id"},
        {"id": 17, "name": "Числовой id"},
        "not an object",
        {"id": "{0b9e2d44-71a3-4c6f-8e25-d3c1b7a90f62}", "name": "Учителя", "userNames": ["Петров"]}
    ]})");
    QList<Group> const groups = Group::load(path);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().id, QUuid(secondId));
    QCOMPARE(groups.first().name, QStringLiteral("Учителя"));
    QCOMPARE(groups.first().userNames, QSet<QString> { QStringLiteral("Петров") });
    // Loading does not sort, so a caller that wants the sorted names has to call sort() first.
    QVERIFY(groups.first().sortedUserNames.isEmpty());
}

// An id is not treated as a unique key when loading: both groups are kept, in file order, and
// neither replaces nor merges with the other.
void TestGroup::loadKeepsGroupsOfTheSameId()
{
    QTemporaryDir dir;
    QString const path = writeFile(dir, R"({"groups": [
        {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Первая"},
        {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Вторая"}
    ]})");
    QList<Group> const groups = Group::load(path);
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).name, QStringLiteral("Первая"));
    QCOMPARE(groups.at(1).name, QStringLiteral("Вторая"));
    QCOMPARE(groups.at(0).id, groups.at(1).id);
}

void TestGroup::unreadableFileGivesNoGroups_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("malformed JSON") << QByteArray(R"({"groups": [)");
    // The entry would be a valid group in the right place, so this row fails if load() accepts a
    // bare array without the "groups" key. The next row does the same for an object in place of
    // the array.
    QTest::newRow("array at the top")
        << QByteArray(R"([{"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Группа"}])");
    QTest::newRow("groups not an array")
        << QByteArray(R"({"groups": {"id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Группа"}})");
    QTest::newRow("no groups key") << QByteArray("{}");
}

void TestGroup::unreadableFileGivesNoGroups()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    // An empty result is the only sign of trouble load() gives here, so a caller can't tell a
    // broken file from one without groups.
    QVERIFY(Group::load(writeFile(dir, content)).isEmpty());
    QVERIFY(Group::load(dir.filePath(QStringLiteral("missing.json"))).isEmpty());
    // A directory exists but can't be read as a file, which is a different failure from the
    // missing file above.
    QVERIFY(Group::load(dir.path()).isEmpty());
    QVERIFY(Group::load(QString()).isEmpty());
}

void TestGroup::userNamesAreASet()
{
    Group const group = Group::fromJson(QJsonDocument::fromJson(R"({
        "id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Группа",
        "userNames": ["Сидорова", 5, "Сидорова"]})")
                                            .object());
    // Three entries become two members: the repeated name collapses, and the number 5, which is no
    // string, turns into an empty name instead of being skipped. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    QCOMPARE(group.userNames, (QSet<QString> { QStringLiteral("Сидорова"), QString() }));

    Group const noArray = Group::fromJson(QJsonDocument::fromJson(R"({
        "id": "{6f1c7a52-3d0e-4b8a-9c51-0a2f4e6d8b10}", "name": "Группа", "userNames": "Сидорова"})")
                                              .object());
    // A single string is not taken as a list of one member.
    QVERIFY(noArray.userNames.isEmpty());
}

void TestGroup::idIsReadInAnyFormAndWrittenBracedLowerCase_data()
{
    QTest::addColumn<QString>("storedId");
    QTest::newRow("braced lower case") << firstId;
    QTest::newRow("braced upper case") << firstId.toUpper();
    // The stored form has 38 characters, so 36 from index 1 leaves out just the two braces.
    QTest::newRow("without braces") << firstId.mid(1, 36);
}

void TestGroup::idIsReadInAnyFormAndWrittenBracedLowerCase()
{
    QFETCH(QString, storedId);
    QJsonObject const stored { { QStringLiteral("id"), storedId },
        { QStringLiteral("name"), QStringLiteral("Словесники") },
        { QStringLiteral("userNames"), QJsonArray { QStringLiteral("Орлова"), QStringLiteral("Ким") } },
        { QStringLiteral("unknown"), true } };
    QJsonObject const written = Group::fromJson(stored).toJson();
    // The unknown key is not carried over, so reading and writing a group loses fields that Group
    // does not know. QJsonObject returns its keys sorted, which fixes the order expected here.
    QCOMPARE(written.keys(),
        (QStringList { QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("userNames") }));
    QCOMPARE(written.value(QStringLiteral("id")).toString(), firstId);
    QCOMPARE(written.value(QStringLiteral("name")).toString(), QStringLiteral("Словесники"));
    QStringList const members = written.value(QStringLiteral("userNames")).toVariant().toStringList();
    // Checked before the set comparison, which would hide a name written twice. The order of the
    // members is not checked, because a set has none.
    QCOMPARE(members.size(), 2);
    QCOMPARE(names(members), (QSet<QString> { QStringLiteral("Орлова"), QStringLiteral("Ким") }));
}

// The expected orders follow UTF-16 code units and not the rules of a language, so they are the
// same under every locale. In the first row Z is 5A, a is 61, А is 0410 and б is 0431.
void TestGroup::sortUsesPlainCodeUnitOrder_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("Latin capitals, Latin small, Cyrillic capitals, Cyrillic small")
        << QStringList { QStringLiteral("б"), QStringLiteral("А"), QStringLiteral("Z"), QStringLiteral("a") }
        << QStringList { QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("А"), QStringLiteral("б") };
    // The code units rise as 20, 2D, 37, 42, 5F, 62. The underscore falls between B and b, where a
    // comparison that ignores case could not put it.
    QTest::newRow("space and hyphen before digits, digits before letters, underscore between cases")
        << QStringList { QStringLiteral("b"), QStringLiteral("_"), QStringLiteral("7"), QStringLiteral("-"),
               QStringLiteral(" "), QStringLiteral("B") }
        << QStringList { QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("7"), QStringLiteral("B"),
               QStringLiteral("_"), QStringLiteral("b") };
    // Ё (0401) comes before the other Russian capitals and ё (0451) after the other small letters,
    // so neither stands next to Е or е as in a dictionary.
    QTest::newRow("Cyrillic capitals with Ё before small letters with ё")
        << QStringList { QStringLiteral("аня"), QStringLiteral("Яна"), QStringLiteral("ёж"),
               QStringLiteral("Ёлка") }
        << QStringList { QStringLiteral("Ёлка"), QStringLiteral("Яна"), QStringLiteral("аня"),
               QStringLiteral("ёж") };
    QTest::newRow("the empty name first") << QStringList { QStringLiteral("Ким"), QStringLiteral("") }
                                          << QStringList { QStringLiteral(""), QStringLiteral("Ким") };
}

void TestGroup::sortUsesPlainCodeUnitOrder()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, sorted);
    Group group;
    group.userNames = names(members);
    // An old entry shows that sort() replaces the list and does not append to it.
    group.sortedUserNames = QStringList { QStringLiteral("stale") };
    group.sort();
    QCOMPARE(group.sortedUserNames, sorted);
}

void TestGroup::saveThenLoadKeepsGroupsInOrder()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Groups.json"));
    Group first = Group::createGroup();
    first.name = QStringLiteral("Физики");
    // The empty name has to survive the round trip like the others.
    first.userNames = { QStringLiteral("Лебедев"), QStringLiteral("Ёлкина Анна"), QString() };
    first.sort();
    Group second = Group::createGroup();
    second.name = QStringLiteral("Лирики");
    QVERIFY(Group::save({ first, second }, path));

    QJsonObject object;
    QVERIFY(readJSON(path, object));
    // The top level holds nothing but the groups array.
    QCOMPARE(object.keys(), QStringList { QStringLiteral("groups") });

    QList<Group> const back = Group::load(path);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).id, first.id);
    QCOMPARE(back.at(0).name, first.name);
    QCOMPARE(back.at(0).userNames, first.userNames);
    // The first group was sorted before saving, yet comes back unsorted: the sorted list is
    // derived data and is not restored from the file.
    QVERIFY(back.at(0).sortedUserNames.isEmpty());
    QCOMPARE(back.at(1).id, second.id);
    QVERIFY(back.at(1).userNames.isEmpty());

    // Saving an empty list is a success, not an error, and replaces the two groups written above.
    QVERIFY(Group::save({}, path));
    QCOMPARE(
        QJsonDocument::fromJson(fileBytes(path)).object().value(QStringLiteral("groups")).toArray().size(),
        0);
}

void TestGroup::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    QByteArray const old = R"({"groups": []})";
    QString const path = writeFile(dir, old);
    Group group = Group::createGroup();
    group.name = QStringLiteral("Группа");
    QVERIFY(!Group::save({ group }, QString()));
    // Treats the existing file as if it were a folder, so the target can't be created.
    QVERIFY(!Group::save({ group }, path + QStringLiteral("/inside-a-file.json")));
    QVERIFY(!Group::save({ group }, dir.filePath(QStringLiteral("no-such-folder/Groups.json"))));
    // A missing parent folder is an error and is not created on the way.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no-such-folder"))));
    // After three failed saves the old file beside them is unchanged, byte for byte.
    QCOMPARE(fileBytes(path), old);
}

// Group needs no fonts or windows, so the tests run with a core application and without a display.
QTEST_GUILESS_MAIN(TestGroup)
#include "tst_group.moc"
