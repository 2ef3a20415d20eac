/*
 * Checks how Section reads, writes, copies, removes and finds its files, mostly against real files
 * in temporary folders that belong to the running test. The helpers at the top prepare the
 * starting state, from the smallest JSON that opens to a section with documents and pictures on
 * disk, and entriesOf supplies the folder listing used as evidence afterwards. A file test
 * arranges the folder, calls the method, then looks at both the returned value and what is left on
 * disk, so a half-done operation shows even when the result is right. Tests share constants but no
 * changeable state, so each can run alone.
 */
#include "boundedfile.h"
#include "section.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Both ids are in the braced form that QUuid::toString() gives. They are fixed so that a test can
// put them into JSON text and compare them with the parsed value.
QString const sectionId = QStringLiteral("{5d7c2a10-8e3b-4f61-9c2d-0a1b2c3d4e5f}");
QString const caseId = QStringLiteral("{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}");

// Hidden and system entries are included so that stray leftovers, such as a temporary file or a
// dangling link, make a comparison fail. The names come sorted, and a folder that doesn't exist
// gives an empty list.
QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Holds an id and a name only, the two fields open() insists on. Each file made here has the same
// id, so a test that gets several of them back from findAll also shows that findAll doesn't merge
// sections by id.
QByteArray validSectionFile(QString const& name)
{
    // The name goes into the JSON without escaping, so it must hold no quotes or backslashes.
    // Passing both values to one arg() call keeps a "%1" inside a value from being replaced in
    // turn.
    return QStringLiteral(R"({"id": "%1", "name": "%2"})").arg(sectionId, name).toUtf8();
}

// A section of two cases with documents, pictures and a total document in `folder`, saved there.
Section writeFullSection(QString const& folder)
{
    // The path has to be set first, because the total document's name and the case prefixes are
    // both derived from the section file's name.
    Section section = Section::createSection(QDir(folder).filePath(QStringLiteral("Раздел.kvs")));
    section.name = QStringLiteral("Раздел");
    // makeTotalFileName() only returns a name, so it has to be stored here to become part of the
    // section.
    section.totalFileName = section.makeTotalFileName();
    for (int i = 1; i <= 2; ++i) {
        Case c = Case::createCase();
        // Each call uses up a number: the first gives "Раздел Кейс1", the second "Раздел Кейс2",
        // and nextIndex ends at 3.
        QString const prefix = section.nextCaseFilePrefix();
        c.questionFileName = Case::makeQuestionFileName(prefix);
        c.answerFileName = Case::makeAnswerFileName(prefix);
        writeFile(QDir(folder).filePath(c.questionFileName), "q" + QByteArray::number(i));
        writeFile(QDir(folder).filePath(c.answerFileName), "a" + QByteArray::number(i));
        section.cases.append(c);
    }
    // One picture belongs to a question and the other to an answer, in different cases, so code
    // that forgot either role or looked only at the first case would be noticed.
    section.cases[0].questionImage.fileName = QStringLiteral("вопрос.png");
    section.cases[1].answerImage.fileName = QStringLiteral("ответ.png");
    writeFile(QDir(folder).filePath(QStringLiteral("вопрос.png")), "qpng");
    writeFile(QDir(folder).filePath(QStringLiteral("ответ.png")), "apng");
    writeFile(QDir(folder).filePath(section.totalFileName), "total");
    // Saved last, so that the JSON on disk names everything set above. The folder then has eight
    // entries: the section file, four case documents, two pictures and the total document.
    section.save();
    return section;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data isn't a test itself:
// it fills the table of rows for the slot with the same name without the suffix, which then runs
// once per row.
class TestSection : public QObject {
    Q_OBJECT

private slots:
    void createSectionIsNewAndUnwritten();
    void isValidNeedsIdNameAndPath_data();
    void isValidNeedsIdNameAndPath();
    void openReadsEveryField();
    void openReadsLeniently_data();
    void openReadsLeniently();
    void openRejectsBadFiles_data();
    void openRejectsBadFiles();
    void saveWritesSortedKeysAndReadsBack();
    void saveIntoMissingFolderFails();
    void nextCaseFilePrefixSkipsTakenNumbers();
    void nextCaseFilePrefixGivesUpAfterHundredTries();
    void nextCaseFilePrefixStopsAtLastNumber();
    void namesUseBaseBeforeFirstDot();
    void copyHiddenTakesOnlyHiddenFields();
    void saveAsCopiesDocumentsAndPictures();
    void saveAsFailsOnExistingDocument();
    void saveAsIntoMissingFolderFails();
    void saveAsRefusesNamesLeavingFolder_data();
    void saveAsRefusesNamesLeavingFolder();
    void saveAsCopiesOnlyRegularFiles_data();
    void saveAsCopiesOnlyRegularFiles();
    void removeKeepsPicturesAndFolder();
    void removeDeletesFolderLeftEmpty();
    void removeOfInvalidSectionTouchesNothing();
    void removeLeavesNamesOutsideFolderAlone();
    void removeGivesResultOfSectionFile();
    void findAllWalksFoldersInNameOrder();
    void findAllOfNonFolderIsEmpty();
    void findAllSkipsTemporaryFilesAndLinkLoops();
    void findAllSkipsSectionsReachedThroughLinksLeadingOut();
};

void TestSection::createSectionIsNewAndUnwritten()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Раздел.kvs"));
    Section const a = Section::createSection(path);
    // The same path is used twice to show that the id is newly generated and not derived from the
    // path.
    Section const b = Section::createSection(path);
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    QCOMPARE(a.filePath, path);
    QCOMPARE(a.nextIndex, 1);
    QVERIFY(a.name.isEmpty() && a.description.isEmpty() && a.totalFileName.isEmpty() && a.cases.isEmpty());
    // A new section has an id and a path but no name yet, and that alone keeps it invalid until
    // the caller sets one.
    QVERIFY(!a.isValid());
    QCOMPARE(a.dir().absolutePath(), dir.path());
    // Creating a section is purely in memory; the file appears only with save().
    QVERIFY(entriesOf(dir.path()).isEmpty());
    QVERIFY(!Section().isValid());
}

void TestSection::isValidNeedsIdNameAndPath_data()
{
    QTest::addColumn<bool>("hasId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("valid");
    // One sound row, then three that each take away a single part, so a failing row points at the
    // check that is missing.
    QTest::newRow("id, name and path") << true << QStringLiteral("Р") << QStringLiteral("a.kvs") << true;
    QTest::newRow("no id") << false << QStringLiteral("Р") << QStringLiteral("a.kvs") << false;
    QTest::newRow("no name") << true << QString() << QStringLiteral("a.kvs") << false;
    QTest::newRow("no path") << true << QStringLiteral("Р") << QString() << false;
}

void TestSection::isValidNeedsIdNameAndPath()
{
    QFETCH(bool, hasId);
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(bool, valid);
    // createSection() gives an id even when the path is empty, so the "no path" row differs from
    // the sound one in its path alone.
    Section section = Section::createSection(filePath);
    if (!hasId)
        section.id = QUuid();
    section.name = name;
    QCOMPARE(section.isValid(), valid);
}

void TestSection::openReadsEveryField()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("Раздел.kvs"));
    // The JSON has an unknown key, which must be ignored, and a second case with only a name,
    // which must load with the rest left at defaults.
    QVERIFY(writeFile(path,
        QStringLiteral(R"({
        "id": "%1", "name": "Раздел", "description": "Описание", "nextIndex": 7,
        "totalFileName": "Раздел Итоги.html", "unknown": true,
        "cases": [{"id": "%2", "name": "Кейс", "questionFileName": "q.html", "answerFileName": "a.html"},
                  {"name": "Второй"}]
    })")
            .arg(sectionId, caseId)
            .toUtf8()));
    Section section;
    // open() takes no argument and reads from filePath, so the path must be set beforehand.
    section.filePath = path;
    QVERIFY(section.open());
    QVERIFY(section.isValid());
    QCOMPARE(section.id, QUuid(sectionId));
    QCOMPARE(section.name, QStringLiteral("Раздел"));
    QCOMPARE(section.description, QStringLiteral("Описание"));
    QCOMPARE(section.nextIndex, 7);
    QCOMPARE(section.totalFileName, QStringLiteral("Раздел Итоги.html"));
    QCOMPARE(section.cases.size(), 2);
    QCOMPARE(section.cases.at(0).id, QUuid(caseId));
    QCOMPARE(section.cases.at(0).answerFileName, QStringLiteral("a.html"));
    QCOMPARE(section.cases.at(1).name, QStringLiteral("Второй"));
    // A missing case id stays null on reading. A freshly generated one would differ at each
    // opening and hide that the file lacks it.
    QVERIFY(section.cases.at(1).id.isNull());
}

void TestSection::openReadsLeniently_data()
{
    // Each row adds `members` to a file that is otherwise valid. The other columns give what must
    // be read: a bad value falls back to its default and doesn't make the whole file unreadable.
    QTest::addColumn<QString>("members");
    QTest::addColumn<int>("nextIndex");
    QTest::addColumn<int>("caseCount");
    QTest::addColumn<QString>("description");
    QTest::newRow("no nextIndex and no cases") << QString() << 1 << 0 << QString();
    // The fallback is 1, so 2.5 is neither rounded nor cut to 2.
    QTest::newRow("fractional nextIndex") << QStringLiteral(R"("nextIndex": 2.5)") << 1 << 0 << QString();
    QTest::newRow("enormous nextIndex") << QStringLiteral(R"("nextIndex": 1e300)") << 1 << 0 << QString();
    // 2147483648 is one more than the largest 32-bit int. It must give the default of 1, not wrap
    // round to a negative number.
    QTest::newRow("nextIndex beyond int")
        << QStringLiteral(R"("nextIndex": 2147483648)") << 1 << 0 << QString();
    QTest::newRow("nextIndex as a string") << QStringLiteral(R"("nextIndex": "5")") << 1 << 0 << QString();
    QTest::newRow("cases that are no array")
        << QStringLiteral(R"("cases": {"id": "x"})") << 1 << 0 << QString();
    // Elements of the wrong type still count, so two of them give two cases and later cases keep
    // their position in the list.
    QTest::newRow("a case that is no object gives a default case")
        << QStringLiteral(R"("cases": [3, "x"])") << 1 << 2 << QString();
    QTest::newRow("description of the wrong type")
        << QStringLiteral(R"("description": 5)") << 1 << 0 << QString();
    // The length 3 is passed explicitly because fromUtf16 would otherwise stop at the NUL and
    // expect just "a". The row shows that reading doesn't cut the text there.
    QTest::newRow("description with a NUL character")
        << QStringLiteral(R"("description": "a\u0000b")") << 1 << 0 << QString::fromUtf16(u"a\0b", 3);
}

void TestSection::openReadsLeniently()
{
    QFETCH(QString, members);
    QFETCH(int, nextIndex);
    QFETCH(int, caseCount);
    QFETCH(QString, description);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("a.kvs"));
    // The comma goes in only when there is something after it, since JSON allows no trailing
    // comma.
    QString const extra = members.isEmpty() ? QString() : QStringLiteral(", ") + members;
    QVERIFY(writeFile(path, QStringLiteral(R"({"id": "%1", "name": "Р"%2})").arg(sectionId, extra).toUtf8()));
    Section section;
    section.filePath = path;
    QVERIFY(section.open());
    QCOMPARE(section.nextIndex, nextIndex);
    QCOMPARE(section.cases.size(), caseCount);
    // Cases here come only from the row with non-object elements. Such a case must be recognisable
    // as unfilled: no id, and missingData() true. qAsConst keeps the loop from detaching the
    // shared list.
    for (Case const& c : qAsConst(section.cases))
        QVERIFY(c.id.isNull() && c.missingData());
    QCOMPARE(section.description, description);
}

void TestSection::openRejectsBadFiles_data()
{
    // The rows cover three kinds of rejection: text that isn't a JSON object, a name that is
    // missing, empty or no string, and an id that is missing, no UUID or no string.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("malformed JSON") << QByteArray("{\"id\": ");
    QTest::newRow("a top-level array") << QByteArray(R"([{"id": "x"}])");
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("no name") << QStringLiteral(R"({"id": "%1"})").arg(sectionId).toUtf8();
    QTest::newRow("an empty name") << QStringLiteral(R"({"id": "%1", "name": ""})").arg(sectionId).toUtf8();
    QTest::newRow("a name of the wrong type")
        << QStringLiteral(R"({"id": "%1", "name": 5})").arg(sectionId).toUtf8();
    QTest::newRow("no id") << QByteArray(R"({"name": "Р"})");
    QTest::newRow("an id that is no UUID") << QByteArray(R"({"id": "section-1", "name": "Р"})");
    QTest::newRow("an id of the wrong type") << QByteArray(R"({"id": 12, "name": "Р"})");
    // The null id is well-formed UUID text and parses without trouble, but it is also what a
    // failed parse gives, so it can't count as an id.
    QTest::newRow("the null id")
        << QStringLiteral(R"({"id": "%1", "name": "Р"})").arg(QUuid().toString()).toUtf8();
}

void TestSection::openRejectsBadFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("a.kvs"));
    QVERIFY(writeFile(path, content));
    Section section;
    section.filePath = path;
    QVERIFY(!section.open());
    // The same file is tried through findAll, which must leave it out of its result and not return
    // an invalid section.
    QVERIFY(Section::findAll(dir.path()).isEmpty());
}

void TestSection::saveWritesSortedKeysAndReadsBack()
{
    QTemporaryDir dir;
    Section section = Section::createSection(dir.filePath(QStringLiteral("Раздел.kvs")));
    section.name = QStringLiteral("Раздел");
    section.description = QStringLiteral("Описание");
    section.nextIndex = 4;
    Case c = Case::createCase();
    c.name = QStringLiteral("Кейс");
    // The second case has no name and no documents, so saving an unfinished case is covered as
    // well.
    section.cases = { c, Case::createCase() };
    QVERIFY(section.save());

    QJsonObject const object = QJsonDocument::fromJson(fileBytes(section.filePath)).object();
    // The whole list is compared, so a key that is added, dropped or renamed in save() fails here.
    // A new field in the file format needs its key added to this list.
    QCOMPARE(object.keys(),
        (QStringList { QStringLiteral("cases"), QStringLiteral("description"), QStringLiteral("id"),
            QStringLiteral("name"), QStringLiteral("nextIndex"), QStringLiteral("totalFileName") }));
    // The default "missing" tells the two situations apart: an empty string was written, or the
    // key is absent or holds another type.
    QCOMPARE(object.value(QStringLiteral("totalFileName")).toString(QStringLiteral("missing")), QString());
    QCOMPARE(object.value(QStringLiteral("id")).toString(), section.id.toString());

    // Reading into a fresh object makes sure the values come from the file and not from the
    // section that was saved.
    Section reread;
    reread.filePath = section.filePath;
    QVERIFY(reread.open());
    QCOMPARE(reread.id, section.id);
    QCOMPARE(reread.description, section.description);
    QCOMPARE(reread.nextIndex, 4);
    QCOMPARE(reread.cases.size(), 2);
    QCOMPARE(reread.cases.at(0).id, c.id);
    QCOMPARE(reread.cases.at(0).name, c.name);
}

void TestSection::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    // The parent folder "missing" is not created by save(), which must fail and leave the
    // temporary folder empty.
    Section section = Section::createSection(dir.filePath(QStringLiteral("missing/a.kvs")));
    section.name = QStringLiteral("Р");
    QVERIFY(!section.save());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestSection::nextCaseFilePrefixSkipsTakenNumbers()
{
    QTemporaryDir dir;
    // Number 1 has both documents and number 2 only a question, so a single existing document is
    // enough to make a number taken.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("B Кейс1 Вопрос.html")), "q"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("B Кейс1 Ответ.html")), "a"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("B Кейс2 Вопрос.html")), "q"));
    Section section = Section::createSection(dir.filePath(QStringLiteral("B.kvs")));
    QCOMPARE(section.nextCaseFilePrefix(), QStringLiteral("B Кейс3"));
    // The counter stands one past the number just given: 1 and 2 are skipped, 3 is returned, 4 is
    // stored.
    QCOMPARE(section.nextIndex, 4);
    // No file was made for number 3, yet it isn't offered again. The advanced counter reserves it,
    // so a caller can ask for several prefixes before writing any document.
    QCOMPARE(section.nextCaseFilePrefix(), QStringLiteral("B Кейс4"));
    // The three files are those written above; asking for a prefix creates nothing.
    QCOMPARE(entriesOf(dir.path()).size(), 3);
}

void TestSection::nextCaseFilePrefixGivesUpAfterHundredTries()
{
    QTemporaryDir dir;
    // Takes the hundred numbers 5 to 104. Only answer documents are written, the counterpart of
    // number 2 in the previous test, which had only a question.
    for (int i = 5; i < 105; ++i)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("B Кейс%1 Ответ.html").arg(i)), "a"));
    Section section = Section::createSection(dir.filePath(QStringLiteral("B.kvs")));
    section.nextIndex = 5;
    // A null string is the sign of failure, so callers must check for it before building file
    // names.
    QVERIFY(section.nextCaseFilePrefix().isNull());
    // The counter keeps its progress through the failed call: it started at 5 and a hundred tries
    // bring it to 105. The next call therefore starts at a free number and doesn't repeat the same
    // hundred.
    QCOMPARE(section.nextIndex, 105);
    QCOMPARE(section.nextCaseFilePrefix(), QStringLiteral("B Кейс105"));
}

void TestSection::nextCaseFilePrefixStopsAtLastNumber()
{
    QTemporaryDir dir;
    Section section = Section::createSection(dir.filePath(QStringLiteral("B.kvs")));
    int const last = std::numeric_limits<int>::max();
    // With last = 2147483647, the first call gives 2147483646 and moves the counter to last. The
    // second call must refuse, because handing out last would need the counter to go one higher,
    // and that overflows int.
    section.nextIndex = last - 1;
    QCOMPARE(section.nextCaseFilePrefix(), QStringLiteral("B Кейс%1").arg(last - 1));
    QVERIFY(section.nextCaseFilePrefix().isNull());
    QCOMPARE(section.nextIndex, last);
}

void TestSection::namesUseBaseBeforeFirstDot()
{
    QTemporaryDir dir;
    // Of the two dots the first one decides: the base is "Раздел", not "Раздел.v2". Total document
    // and case prefix must agree on this.
    Section section = Section::createSection(dir.filePath(QStringLiteral("Раздел.v2.kvs")));
    QCOMPARE(section.makeTotalFileName(), QStringLiteral("Раздел Итоги.html"));
    QCOMPARE(section.nextCaseFilePrefix(), QStringLiteral("Раздел Кейс1"));
    // Asking for the name leaves the section unchanged.
    QVERIFY(section.totalFileName.isEmpty());
}

void TestSection::copyHiddenTakesOnlyHiddenFields()
{
    // `edited` stands for what a user changed and `stored` for the section as kept. All fields
    // compared below differ between them, so a field taken from the wrong side shows. The paths
    // are never opened.
    Section edited = Section::createSection(QStringLiteral("a/A.kvs"));
    edited.name = QStringLiteral("Новое имя");
    edited.description = QStringLiteral("Новое описание");
    edited.cases = { Case::createCase() };
    Section stored = Section::createSection(QStringLiteral("b/B.kvs"));
    stored.name = QStringLiteral("Старое имя");
    stored.nextIndex = 9;
    stored.totalFileName = QStringLiteral("B Итоги.html");
    QUuid const caseIdBefore = edited.cases.at(0).id;

    // Takes over id, path, counter and total document name. Name, description and cases stay as
    // edited.
    edited.copyHidden(stored);
    QCOMPARE(edited.id, stored.id);
    QCOMPARE(edited.filePath, QStringLiteral("b/B.kvs"));
    QCOMPARE(edited.nextIndex, 9);
    QCOMPARE(edited.totalFileName, QStringLiteral("B Итоги.html"));
    QCOMPARE(edited.name, QStringLiteral("Новое имя"));
    QCOMPARE(edited.description, QStringLiteral("Новое описание"));
    QCOMPARE(edited.cases.size(), 1);
    QCOMPARE(edited.cases.at(0).id, caseIdBefore);
}

void TestSection::saveAsCopiesDocumentsAndPictures()
{
    QTemporaryDir source;
    QTemporaryDir target;
    Section const section = writeFullSection(source.path());
    QStringList const sourceEntries = entriesOf(source.path());

    // Only the section file gets a new name. Documents and pictures keep theirs, because the
    // section refers to them by name.
    Section const copy = section.saveAs(target.filePath(QStringLiteral("Копия.kvs")));
    QVERIFY(copy.isValid());
    // The id is kept too, so a copy counts as the same section. The folder check in
    // tst_sectioncheck.cpp relies on this to make a duplicate.
    QCOMPARE(copy.id, section.id);
    QCOMPARE(copy.filePath, target.filePath(QStringLiteral("Копия.kvs")));
    QStringList expected = sourceEntries;
    expected.replace(expected.indexOf(QStringLiteral("Раздел.kvs")), QStringLiteral("Копия.kvs"));
    // Replacing the name can break the order, and QDir may sort differently from
    // QStringList::sort(). Both lists are therefore sorted again in the same way before they are
    // compared.
    expected.sort();
    QStringList copied = entriesOf(target.path());
    copied.sort();
    QCOMPARE(copied, expected);
    QCOMPARE(fileBytes(target.filePath(QStringLiteral("ответ.png"))), QByteArray("apng"));
    QCOMPARE(fileBytes(target.filePath(section.cases.at(1).answerFileName)), QByteArray("a2"));

    Section reread;
    reread.filePath = copy.filePath;
    QVERIFY(reread.open());
    QCOMPARE(reread.id, section.id);
    QCOMPARE(reread.cases.size(), 2);
    // Copying must leave the source folder as it was, with nothing moved or added.
    QCOMPARE(entriesOf(source.path()), sourceEntries);
}

void TestSection::saveAsFailsOnExistingDocument()
{
    QTemporaryDir source;
    QTemporaryDir target;
    Section const section = writeFullSection(source.path());
    // The target folder already has a file with the name of the second case's question document.
    // Failure is the right outcome here, since overwriting would lose a file that has nothing to
    // do with this copy.
    QString const taken = target.filePath(section.cases.at(1).questionFileName);
    QVERIFY(writeFile(taken, "kept"));
    Section const copy = section.saveAs(target.filePath(QStringLiteral("Копия.kvs")));
    QVERIFY(!copy.isValid());
    QCOMPARE(fileBytes(taken), QByteArray("kept"));
    // A failed copy leaves no section file behind, so findAll can't later pick up a section whose
    // documents are incomplete.
    QVERIFY(!QFile::exists(target.filePath(QStringLiteral("Копия.kvs"))));
}

void TestSection::saveAsIntoMissingFolderFails()
{
    QTemporaryDir source;
    Section const section = writeFullSection(source.path());
    QString const missing = source.filePath(QStringLiteral("missing"));
    QVERIFY(!section.saveAs(missing + QStringLiteral("/Копия.kvs")).isValid());
    QVERIFY(!QFile::exists(missing));

    // This section has no documents or pictures, so no failing document copy can account for the
    // refusal. A missing target folder must be noticed even when only the section file has to be
    // written.
    Section empty = Section::createSection(source.filePath(QStringLiteral("Пустой.kvs")));
    empty.name = QStringLiteral("Пустой");
    QVERIFY(!empty.saveAs(missing + QStringLiteral("/Пустой.kvs")).isValid());
}

void TestSection::saveAsRefusesNamesLeavingFolder_data()
{
    // The number picks the name that is replaced: 0 a question document, 1 an answer picture, 2
    // the total document. Each has to be checked by itself.
    QTest::addColumn<int>("field");
    QTest::newRow("a question document above the folder") << 0;
    QTest::newRow("a picture above the folder") << 1;
    QTest::newRow("a total document above the folder") << 2;
}

void TestSection::saveAsRefusesNamesLeavingFolder()
{
    QFETCH(int, field);
    QTemporaryDir work;
    QDir root(work.path());
    // Source and target have different parents, so "../secret.html" means library/secret.html when
    // read and shared/secret.html when written. The two can't be confused in the checks.
    QVERIFY(root.mkpath(QStringLiteral("library/source")));
    QVERIFY(root.mkpath(QStringLiteral("shared/target")));
    QString const sourceFolder = work.filePath(QStringLiteral("library/source"));
    Section section = writeFullSection(sourceFolder);
    // The name climbs out of the source folder onto a real file, and out of the target
    // folder into a place that must stay empty.
    QVERIFY(writeFile(work.filePath(QStringLiteral("library/secret.html")), "secret"));
    QString const climbing = QStringLiteral("../secret.html");
    if (field == 0)
        section.cases[0].questionFileName = climbing;
    else if (field == 1)
        section.cases[1].answerImage.fileName = climbing;
    else
        section.totalFileName = climbing;

    Section const copy = section.saveAs(work.filePath(QStringLiteral("shared/target/Копия.kvs")));
    QVERIFY(!copy.isValid());
    // The parent of the target folder must still hold just "target". A copy that followed the
    // climbing name would have added secret.html here.
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("shared"))), QStringList { QStringLiteral("target") });
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("shared/target/Копия.kvs"))));
}

void TestSection::saveAsCopiesOnlyRegularFiles_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe as a question document") << 0 << QStringLiteral("pipe");
    QTest::newRow("a named pipe as a picture") << 1 << QStringLiteral("pipe");
    QTest::newRow("a named pipe as the total document") << 2 << QStringLiteral("pipe");
    // A device that never runs out of bytes: a copy that reads to the end of the file would never
    // finish.
    QTest::newRow("a link to the endless device as a question document") << 0 << QStringLiteral("device");
    QTest::newRow("a folder as a picture") << 1 << QStringLiteral("folder");
    QTest::newRow("a document beyond the size cap") << 0 << QStringLiteral("huge document");
    QTest::newRow("a picture beyond the size cap") << 1 << QStringLiteral("huge picture");
}

void TestSection::saveAsCopiesOnlyRegularFiles()
{
    QFETCH(int, field);
    QFETCH(QString, kind);
    // Only the pipe and device rows depend on Unix files. The folder and size rows go on
    // regardless.
    if (kind == QLatin1String("pipe") || kind == QLatin1String("device"))
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir source;
    QTemporaryDir target;
    Section section = writeFullSection(source.path());
    QString const name = QStringLiteral("особый.html");
    QString const path = source.filePath(name);
    if (kind == QLatin1String("pipe"))
        QVERIFY(makePipe(path));
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("huge document"))
        QVERIFY(writeSparseFile(path, "<html><body><p>Вопрос</p>", MaxDocumentFileSize + 1));
    else if (kind == QLatin1String("huge picture"))
        QVERIFY(writeSparseFile(path, QByteArray(), MaxPictureFileSize + 1));
    else
        QVERIFY(QDir(source.path()).mkdir(name));
    if (field == 0)
        section.cases[1].questionFileName = name;
    else if (field == 1)
        section.cases[1].answerImage.fileName = name;
    else
        section.totalFileName = name;

    // A copy that opened the pipe would wait here for ever and the test would time out.
    Section const copy = section.saveAs(target.filePath(QStringLiteral("Копия.kvs")));
    QVERIFY(!copy.isValid());
    // Nothing may be left under the special name, not even a partly written copy.
    QVERIFY(!QFileInfo::exists(target.filePath(name)));
    QVERIFY(!QFile::exists(target.filePath(QStringLiteral("Копия.kvs"))));
}

void TestSection::removeKeepsPicturesAndFolder()
{
    QTemporaryDir dir;
    Section section = writeFullSection(dir.path());
    // On success remove() also empties the object: the cases and the total document name are gone,
    // so it no longer refers to deleted files.
    QVERIFY(section.remove());
    QVERIFY(section.cases.isEmpty());
    QVERIFY(section.totalFileName.isEmpty());
    // The section file, case documents and total document are deleted, but pictures stay, and so
    // the folder that holds them stays too.
    QCOMPARE(
        entriesOf(dir.path()), (QStringList { QStringLiteral("вопрос.png"), QStringLiteral("ответ.png") }));
}

void TestSection::removeDeletesFolderLeftEmpty()
{
    QTemporaryDir dir;
    // A subfolder is used so that its disappearance can be seen from the temporary folder above
    // it.
    QString const folder = dir.filePath(QStringLiteral("Раздел"));
    QVERIFY(QDir().mkdir(folder));
    Section section = writeFullSection(folder);
    // Both the references and the files of the pictures are taken away. As remove() keeps
    // pictures, a single one left on disk would keep the folder from becoming empty.
    section.cases[0].questionImage = CaseImage();
    section.cases[1].answerImage = CaseImage();
    QVERIFY(QFile::remove(folder + QStringLiteral("/вопрос.png")));
    QVERIFY(QFile::remove(folder + QStringLiteral("/ответ.png")));
    QVERIFY(section.remove());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestSection::removeOfInvalidSectionTouchesNothing()
{
    QTemporaryDir dir;
    Section section = writeFullSection(dir.path());
    QStringList const before = entriesOf(dir.path());
    // Without a name the section is invalid. remove() must then refuse before the first deletion,
    // so both the object and the folder are compared with their earlier state.
    section.name.clear();
    QVERIFY(!section.remove());
    QCOMPARE(section.cases.size(), 2);
    QCOMPARE(entriesOf(dir.path()), before);
}

void TestSection::removeLeavesNamesOutsideFolderAlone()
{
    QTemporaryDir work;
    QString const folder = work.filePath(QStringLiteral("section"));
    QVERIFY(QDir().mkdir(folder));
    QString const precious = work.filePath(QStringLiteral("precious.html"));
    QVERIFY(writeFile(precious, "precious"));
    Section section = writeFullSection(folder);
    // Three ways of naming the same outside file: a relative climb, an absolute path, and a climb
    // written with a backslash. The last leads out only on Windows; on Unix a backslash is an
    // ordinary character in a name.
    section.cases[0].questionFileName = QStringLiteral("../precious.html");
    section.cases[1].answerFileName = precious;
    section.totalFileName = QStringLiteral("..\\precious.html");
    // Outside names are passed over and don't count as an error, so the rest of the removal goes
    // on and succeeds.
    QVERIFY(section.remove());
    QCOMPARE(fileBytes(precious), QByteArray("precious"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Раздел.kvs")));
    // This document kept its proper name inside the folder and must be gone, which shows that one
    // outside name doesn't stop the deletion of its neighbours.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Раздел Кейс1 Ответ.html")));
}

void TestSection::removeGivesResultOfSectionFile()
{
    QTemporaryDir dir;
    Section section = writeFullSection(dir.path());
    // With the section file already gone, remove() returns false but still deletes the documents
    // and clears the object. The result speaks for the section file alone, so false doesn't mean
    // that nothing was changed.
    QVERIFY(QFile::remove(section.filePath));
    QVERIFY(!section.remove());
    QVERIFY(section.cases.isEmpty());
    QCOMPARE(
        entriesOf(dir.path()), (QStringList { QStringLiteral("вопрос.png"), QStringLiteral("ответ.png") }));
}

void TestSection::findAllWalksFoldersInNameOrder()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("b/deeper")));
    QVERIFY(root.mkpath(QStringLiteral("A")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("z.kvs")), validSectionFile(QStringLiteral("корень z"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("c.kvs")), validSectionFile(QStringLiteral("корень c"))));
    // Four entries test what is left out or let in: broken JSON, valid JSON under another
    // extension, a folder with the section extension, and "B.KVS", which must be found in spite of
    // its capitals.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("broken.kvs")), "{"));
    QVERIFY(
        writeFile(dir.filePath(QStringLiteral("other.json")), validSectionFile(QStringLiteral("не раздел"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("A/a.kvs")), validSectionFile(QStringLiteral("A"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("b/deeper/d.kvs")), validSectionFile(QStringLiteral("глубоко"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b/B.KVS")), validSectionFile(QStringLiteral("B"))));
    QVERIFY(root.mkdir(QStringLiteral("folder.kvs")));

    QStringList names;
    QStringList paths;
    for (Section const& section : Section::findAll(dir.path())) {
        names << section.name;
        paths << section.filePath;
    }
    // A folder's own files come first, by name, and then its subfolders, by name: c and z in the
    // root, A/a, b/B, and last b/deeper/d.
    QCOMPARE(names,
        (QStringList { QStringLiteral("корень c"), QStringLiteral("корень z"), QStringLiteral("A"),
            QStringLiteral("B"), QStringLiteral("глубоко") }));
    QCOMPARE(paths.at(4), dir.filePath(QStringLiteral("b/deeper/d.kvs")));
}

void TestSection::findAllOfNonFolderIsEmpty()
{
    QTemporaryDir dir;
    QString const file = dir.filePath(QStringLiteral("a.kvs"));
    QVERIFY(writeFile(file, validSectionFile(QStringLiteral("Р"))));
    // The file holds a valid section, but findAll accepts only a folder. The last check finds the
    // same file through its folder, so the empty result isn't the file's fault.
    QVERIFY(Section::findAll(file).isEmpty());
    QVERIFY(Section::findAll(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QCOMPARE(Section::findAll(dir.path()).size(), 1);
}

void TestSection::findAllSkipsTemporaryFilesAndLinkLoops()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.kvs")), validSectionFile(QStringLiteral("Р"))));
    // What a save interrupted by a killed process leaves beside the section file.
    QVERIFY(
        writeFile(dir.filePath(QStringLiteral("a.kvs.Xy12Zq")), validSectionFile(QStringLiteral("temp"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
#ifndef Q_OS_WIN
    // Windows makes a shortcut here, no loop; the temporary file is still left out there.
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/loop"))));
#endif
    QList<Section> const sections = Section::findAll(dir.path());
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections.at(0).name, QStringLiteral("Р"));
}

void TestSection::findAllSkipsSectionsReachedThroughLinksLeadingOut()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("sections/own")));
    QVERIFY(root.mkpath(QStringLiteral("elsewhere/folder")));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("sections/own/a.kvs")), validSectionFile(QStringLiteral("свой"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("elsewhere/file.kvs")), validSectionFile(QStringLiteral("чужой файл"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("elsewhere/folder/b.kvs")),
        validSectionFile(QStringLiteral("чужая папка"))));
    // Both kinds of link leading out are covered: one straight to a section file and one to a
    // folder containing a section.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/file.kvs")),
        dir.filePath(QStringLiteral("sections/link.kvs"))));
    QVERIFY(QFile::link(
        dir.filePath(QStringLiteral("elsewhere/folder")), dir.filePath(QStringLiteral("sections/linked"))));
    // A link that stays inside the searched folder is followed, as a copy of a section folder would be.
    QVERIFY(QFile::link(
        dir.filePath(QStringLiteral("sections/own")), dir.filePath(QStringLiteral("sections/alias"))));

    QStringList paths;
    for (Section const& section : Section::findAll(dir.filePath(QStringLiteral("sections"))))
        paths << section.filePath;
    // One real folder can be reached by two names, "alias" and "own", and is reported once.
    // "alias" sorts first, so the section appears under that path and "own" is then skipped as
    // already visited.
    QCOMPARE(paths, QStringList { dir.filePath(QStringLiteral("sections/alias/a.kvs")) });
}

// A core application is enough here, so the tests run without a display. The .moc include below is
// needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSection)
#include "tst_section.moc"
