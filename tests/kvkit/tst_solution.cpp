/*
 * Runs the reading, saving, merging, moving and finding of solutions against real files in
 * temporary folders. Helpers in the unnamed namespace build a solution in memory or write it out
 * with its documents; a test then performs an operation and compares its result, the object in
 * memory and the files left on disk. Functions ending in _data fill a table whose rows carry both
 * the input and the expected outcome, and the function of the same name runs once per row. Tests
 * hand nothing to one another: each builds its own cases and folders, and a QTemporaryDir removes
 * its folder when the function ends.
 */
#include "boundedfile.h"
#include "othertext.h"
#include "solution.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// makeSolution and solutionFile both use this id, so a solution built in memory and one written as
// raw JSON belong to the same section. It has to stay a well-formed UUID: openRejectsBadFiles
// shows a section id that does not parse being refused.
QString const sectionId = QStringLiteral("{5d7c2a10-8e3b-4f61-9c2d-0a1b2c3d4e5f}");

// Hidden and system entries are listed too, so a leftover temporary file makes a comparison fail
// instead of passing unseen. The order is by name, which lets callers compare whole lists. A
// folder that does not exist gives an empty list as well.
QStringList entriesOf(QString const& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Malformed text or a top-level array gives an empty object here, so bad JSON shows up in the
// caller's checks of keys and values rather than at this call.
QJsonObject parse(QByteArray const& json)
{
    return QJsonDocument::fromJson(json).object();
}

// The number shapes nothing but the document's name: 1 gives "Раздел Кейс1 Ответ.html". Several
// tests spell such names out as expected values, so a change of the pattern has to be made there
// too. A test that needs one case twice keeps the Case and does not call this again with the same
// number.
Case makeCase(int number)
{
    Case c = Case::createCase();
    c.answerFileName = QStringLiteral("Раздел Кейс%1 Ответ.html").arg(number);
    return c;
}

// The case id and the file name come from the case; the version replaces the 0 that createAnswer
// starts with. Passing FinalVersion gives an entered answer, any lower number an interim one.
Answer makeAnswer(Case const& c, int version)
{
    Answer answer = Answer::createAnswer(c);
    answer.version = version;
    return answer;
}

// Touches no disk: the solution file appears only once save or a merge writes it. Tests that
// compare names or versions alone therefore pass an empty or made-up folder.
Solution makeSolution(QString const& dirPath, QList<Answer> const& answers)
{
    Solution solution;
    solution.sectionId = QUuid(sectionId);
    solution.fileName = QStringLiteral("Раздел.kvsol");
    solution.userName = QStringLiteral("Иванов Иван");
    solution.dirPath = dirPath;
    solution.answers = answers;
    return solution;
}

// The solution with every answer document written (content "<folder tag>:<version>") and saved.
Solution writeSolution(QString const& dirPath, QByteArray const& tag, QList<Answer> const& answers)
{
    Solution solution = makeSolution(dirPath, answers);
    // The content tells where a document came from: the tag "local" with FinalVersion gives
    // "local:1048576". After a merge the bytes alone show which folder's document stands.
    for (Answer const& answer : answers)
        writeFile(solution.dir().filePath(answer.fileName), tag + ':' + QByteArray::number(answer.version));
    solution.save();
    return solution;
}

// The solution with the answer `answer` and its document `text` (none for a null text), saved.
Solution writeTextSolution(QString const& dirPath, Answer const& answer, QByteArray const& text)
{
    Solution solution = makeSolution(dirPath, { answer });
    // The check is for null and not for empty: QByteArray() leaves the document missing, while
    // QByteArray("") would write a file of no bytes.
    if (!text.isNull())
        writeFile(solution.dir().filePath(answer.fileName), text);
    solution.save();
    return solution;
}

// The file's identity on the disk: a file written anew through the atomic writer gets another one.
QString fileIdentity(QString const& path)
{
#ifdef Q_OS_UNIX
    // The word struct is needed because stat is also the name of the function called below.
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // An inode number is unique only within its device, so both go into the identity. A writer
    // that prepares a new file beside the old one and renames it over gets a different inode,
    // since the old one is still in use meanwhile.
    return QString::number(status.st_ino) + QLatin1Char(':') + QString::number(status.st_dev);
#else
    // Here the identity is the path itself, so comparing two of them tells only that the file is
    // still there. As in the other branch, a missing file gives an empty string.
    return QFileInfo(path).exists() ? path : QString();
#endif
}

// Builds the JSON by hand, so the tests of open and findAll do not depend on what save writes. The
// three values go in through one arg call, which replaces them in a single pass: a "%1" inside an
// answer would not be taken for a placeholder. Nothing is escaped, so a user name must hold no
// quotes or backslashes, and the answers must already be a JSON array.
QByteArray solutionFile(QString const& userName, QString const& answers = QStringLiteral("[]"))
{
    return QStringLiteral(R"({"sectionId": "%1", "userName": "%2", "answers": %3})")
        .arg(sectionId, userName, answers)
        .toUtf8();
}

} // namespace

// QTest finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not run as a test; it is matched by name with its partner, so the two
// must be renamed together. The class has no fields, which keeps one test's outcome from reaching
// the next.
class TestSolution : public QObject {
    Q_OBJECT

private slots:
    void createAnswerTakesCaseAndStartsAtZero();
    void answerValidityAndFinality_data();
    void answerValidityAndFinality();
    void answerReadsLeniently_data();
    void answerReadsLeniently();
    void answerRoundTripsThroughJson();
    void createSolutionNamesFileAfterSection();
    void isEqualComparesCaseIdsAndVersionsInOrder_data();
    void isEqualComparesCaseIdsAndVersionsInOrder();
    void cloneHeaderKeepsOnlyHeader();
    void indexOfOldAnswerFindsOlderHeldAnswer_data();
    void indexOfOldAnswerFindsOlderHeldAnswer();
    void answerLookupAndAdd();
    void openReadsEveryField();
    void openRejectsBadFiles_data();
    void openRejectsBadFiles();
    void openReadsAnswersUpToTheLimit_data();
    void openReadsAnswersUpToTheLimit();
    void saveWritesSortedKeysAndReadsBack();
    void saveIntoMissingFolderFails();
    void mergeTakesOverNewerAnswers();
    void mergeStopsWhenDocumentIsMissing();
    void mergeRestoresTheDocumentOfAFinalAnswer_data();
    void mergeRestoresTheDocumentOfAFinalAnswer();
    void restoreThatCannotCopyFailsAndSavesNothing();
    void mergeSettlesAnswersOfOneVersion_data();
    void mergeSettlesAnswersOfOneVersion();
    void answersOfOneVersionEndWithOneTextMergedEitherWay_data();
    void answersOfOneVersionEndWithOneTextMergedEitherWay();
    void otherTextNeverTakesAnotherAnswersDocument();
    void otherTextNamesAreNoSolutionFiles_data();
    void otherTextNamesAreNoSolutionFiles();
    void restoreLostDocumentsLooksOnlyAtTheFile_data();
    void restoreLostDocumentsLooksOnlyAtTheFile();
    void restoreLostDocumentsGoesByTheLooksGiven_data();
    void restoreLostDocumentsGoesByTheLooksGiven();
    void tiesBySizesGoByTheLooksGiven_data();
    void tiesBySizesGoByTheLooksGiven();
    void ownsItsDocumentsWhenNoneIsShared_data();
    void ownsItsDocumentsWhenNoneIsShared();
    void sharedDocumentsGroupTheAnswersNamingOne_data();
    void sharedDocumentsGroupTheAnswersNamingOne();
    void mergeNeverLetsOneAnswerReplaceAnothersDocument_data();
    void mergeNeverLetsOneAnswerReplaceAnothersDocument();
    void mergeSkipsNamesLeavingFolders_data();
    void mergeSkipsNamesLeavingFolders();
    void mergeThatMovesTakesTheDocumentsOutOfTheOtherFolder();
    void mergeThatMovesCopiesADocumentThatIsALink();
    void moveToMovesFileAndDocuments();
    void moveToFailsWithoutMovingWhenFolderMissing();
    void moveToRefusesNamesLeavingFolder();
    void moveToMovesAllOrNothing_data();
    void moveToMovesAllOrNothing();
    void findAllWalksFoldersInNameOrder();
    void findAllSkipsSolutionsReachedThroughLinksLeadingOut();
};

void TestSolution::createAnswerTakesCaseAndStartsAtZero()
{
    Case const c = makeCase(1);
    Answer const answer = Answer::createAnswer(c);
    QCOMPARE(answer.caseId, c.id);
    QCOMPARE(answer.fileName, c.answerFileName);
    QCOMPARE(answer.version, 0);
    QVERIFY(answer.isValid());
    QVERIFY(!answer.isFinal());
    // A default answer has version 0, just as a created one has, so the version alone does not
    // tell an empty answer from a new one; the null case id does.
    Answer const empty;
    QVERIFY(empty.caseId.isNull() && empty.fileName.isEmpty() && empty.version == 0);
    // The number is pinned because expected document contents such as "local:1048576" spell it
    // out, and because versions are stored in solution files, where another value would change the
    // meaning of what is already written.
    QCOMPARE(FinalVersion, 1048576);
}

// Validity needs a case id and a file name and does not look at the version. Finality needs
// validity and a version of exactly FinalVersion: 1048577 is a valid answer but not a final one.
void TestSolution::answerValidityAndFinality_data()
{
    QTest::addColumn<bool>("hasCaseId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("final");
    QString const name = QStringLiteral("a.html");
    QTest::newRow("a final answer") << true << name << FinalVersion << true << true;
    QTest::newRow("an interim answer") << true << name << 41 << true << false;
    QTest::newRow("a version above final") << true << name << FinalVersion + 1 << true << false;
    QTest::newRow("final without a file name") << true << QString() << FinalVersion << false << false;
    QTest::newRow("final without a case id") << false << name << FinalVersion << false << false;
}

void TestSolution::answerValidityAndFinality()
{
    QFETCH(bool, hasCaseId);
    QFETCH(QString, fileName);
    QFETCH(int, version);
    QFETCH(bool, valid);
    QFETCH(bool, final);
    Answer answer;
    answer.caseId = hasCaseId ? QUuid::createUuid() : QUuid();
    answer.fileName = fileName;
    answer.version = version;
    QCOMPARE(answer.isValid(), valid);
    QCOMPARE(answer.isFinal(), final);
    // Marking sets the version whatever the answer lacks, so from here finality depends on
    // validity alone. The interim row goes from 41 to 1048576 and becomes final; the row without a
    // file name gets the same version and stays not final.
    answer.markAsFinal();
    QCOMPARE(answer.version, FinalVersion);
    QCOMPARE(answer.isFinal(), valid);
}

// Reading an answer reports no error; what cannot be read becomes a null id, an empty name or
// FinalVersion. The rows pin which fallback applies to which kind of damage.
void TestSolution::answerReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("hasCaseId");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("version");
    // The braces are left out so that a row can close the object at once or add a version first.
    QByteArray const id = "\"caseId\": \"{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}\", \"fileName\": \"a.html\"";
    // A bare literal streamed into a row is stored as a QString, which is why "a.html" fits the
    // fileName column. The JSON column holds a QByteArray, so its rows must produce one.
    QTest::newRow("without a version it reads as final")
        << "{" + id + "}" << true << "a.html" << FinalVersion;
    QTest::newRow("an interim version") << "{" + id + ", \"version\": 3}" << true << "a.html" << 3;
    // The fraction is not cut down to 2: a version that is no whole number in the range of int
    // counts as not given, and so reads as final. The rows with "3" in quotes and with 1e300
    // follow the same rule.
    QTest::newRow("a fractional version reads as final")
        << "{" + id + ", \"version\": 2.5}" << true << "a.html" << FinalVersion;
    QTest::newRow("a version as a string reads as final")
        << "{" + id + ", \"version\": \"3\"}" << true << "a.html" << FinalVersion;
    QTest::newRow("an enormous version reads as final")
        << "{" + id + ", \"version\": 1e300}" << true << "a.html" << FinalVersion;
    // A negative number is still a whole number in range, so it is kept as it stands and not
    // replaced by the fallback.
    QTest::newRow("a negative version is kept") << "{" + id + ", \"version\": -7}" << true << "a.html" << -7;
    // The version is given as 0 so that this row shows the id's fallback alone; the next one shows
    // what an object without any key reads as.
    QTest::newRow("a case id that is no UUID reads as null")
        << QByteArray(R"({"caseId": "case-1", "version": 0})") << false << QString() << 0;
    QTest::newRow("an empty object") << QByteArray("{}") << false << QString() << FinalVersion;
}

void TestSolution::answerReadsLeniently()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, hasCaseId);
    QFETCH(QString, fileName);
    QFETCH(int, version);
    Answer const answer = Answer::fromJson(parse(json));
    QCOMPARE(!answer.caseId.isNull(), hasCaseId);
    QCOMPARE(answer.fileName, fileName);
    QCOMPARE(answer.version, version);
}

// Version 5 is chosen because a lost or misnamed version key would read back as FinalVersion; an
// answer that was already final would hide that.
void TestSolution::answerRoundTripsThroughJson()
{
    Answer const answer = makeAnswer(makeCase(2), 5);
    QJsonObject const json = answer.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also catches a key added to the format.
    QCOMPARE(json.keys(),
        (QStringList { QStringLiteral("caseId"), QStringLiteral("fileName"), QStringLiteral("version") }));
    QCOMPARE(json.value(QStringLiteral("caseId")).toString(), answer.caseId.toString());
    Answer const reread = Answer::fromJson(json);
    QCOMPARE(reread.caseId, answer.caseId);
    QCOMPARE(reread.fileName, answer.fileName);
    QCOMPARE(reread.version, 5);
}

void TestSolution::createSolutionNamesFileAfterSection()
{
    Section section = Section::createSection(QStringLiteral("sections/Раздел.v2.kvs"));
    Solution solution = Solution::createSolution(section);
    QCOMPARE(solution.sectionId, section.id);
    // The folder and everything from the first dot on are dropped: "sections/Раздел.v2.kvs" gives
    // "Раздел" and not "Раздел.v2".
    QCOMPARE(solution.fileName, QStringLiteral("Раздел.kvsol"));
    QVERIFY(solution.userName.isEmpty() && solution.dirPath.isEmpty() && solution.answers.isEmpty());
    // The section id and the file name are set at this point; the empty user name alone keeps the
    // solution invalid, as the next two lines show.
    QVERIFY(!solution.isValid());
    solution.userName = QStringLiteral("Иванов Иван");
    QVERIFY(solution.isValid());
    QVERIFY(!Solution().isValid());

    // A section file's name may take all the bytes a name may have: the solution's still fits.
    QString const longName = QString(125, QChar(0x44F));
    // The letter takes two bytes in UTF-8, so 125 of them with ".kvs" make 254 bytes, which fits a
    // limit of 255. With ".kvsol" the same name would take 256.
    Solution longOne = Solution::createSolution(Section::createSection(longName + QStringLiteral(".kvs")));
#ifdef Q_OS_WIN
    // Windows counts characters; the save is not tried: under Wine the host's byte limit holds.
    QCOMPARE(longOne.fileName, longName + QStringLiteral(".kvsol"));
#else
    // One letter is dropped: 124 letters take 248 bytes and the suffix 6, together 254. The save
    // below shows that the file system really accepts the name.
    QCOMPARE(longOne.fileName, longName.left(124) + QStringLiteral(".kvsol"));
    QTemporaryDir dir;
    longOne.userName = QStringLiteral("Иванов Иван");
    longOne.dirPath = dir.path();
    QVERIFY(longOne.save());
    QVERIFY(QFileInfo(dir.filePath(longOne.fileName)).isFile());
#endif
}

// The variant is a number the test body turns into a change of the copy: 0 leaves it alone, 1
// swaps the two answers, 2 raises a version from 2 to 3, 3 alters what should not count, 4 drops
// the last answer.
void TestSolution::isEqualComparesCaseIdsAndVersionsInOrder_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("equal");
    QTest::newRow("the same answers") << 0 << true;
    QTest::newRow("the same answers in a different order") << 1 << false;
    QTest::newRow("one version differs") << 2 << false;
    QTest::newRow("file names, user and folder differ") << 3 << true;
    QTest::newRow("one answer fewer") << 4 << false;
}

void TestSolution::isEqualComparesCaseIdsAndVersionsInOrder()
{
    QFETCH(int, variant);
    QFETCH(bool, equal);
    Case const first = makeCase(1);
    Case const second = makeCase(2);
    Solution const mine = makeSolution(QStringLiteral("a"), { makeAnswer(first, 1), makeAnswer(second, 2) });
    // The copy may be changed freely: the answers are shared only until the first write, which
    // detaches them from those of mine.
    Solution theirs = mine;
    if (variant == 1)
        std::swap(theirs.answers[0], theirs.answers[1]);
    else if (variant == 2)
        theirs.answers[1].version = 3;
    else if (variant == 3) {
        // What isEqual must leave out is changed in one go, the section id included. A comparison
        // that looked at one of these fields would fail the row.
        theirs.answers[0].fileName = QStringLiteral("other.html");
        theirs.userName = QStringLiteral("Петров Пётр");
        theirs.dirPath = QStringLiteral("b");
        theirs.sectionId = QUuid::createUuid();
    } else if (variant == 4)
        theirs.answers.removeLast();
    QCOMPARE(mine.isEqual(theirs), equal);
    // Compared from both sides, because a check that walked only one solution's answers could miss
    // an extra answer in the other, as in the row with one answer fewer.
    QCOMPARE(theirs.isEqual(mine), equal);
    // Two solutions without answers are equal whatever their headers hold, so equality here says
    // nothing about whose solution it is.
    QVERIFY(Solution().isEqual(makeSolution(QStringLiteral("x"), {})));
}

// The folder given need not exist, as nothing is read or written. Later tests rely on this: they
// clone the header of a merged solution and open the clone, which can then hold only what the disk
// gave it.
void TestSolution::cloneHeaderKeepsOnlyHeader()
{
    Solution const solution = makeSolution(QStringLiteral("local"), { makeAnswer(makeCase(1), 1) });
    Solution const clone = solution.cloneHeader(QStringLiteral("server/user"));
    QCOMPARE(clone.sectionId, solution.sectionId);
    QCOMPARE(clone.fileName, solution.fileName);
    QCOMPARE(clone.userName, solution.userName);
    QCOMPARE(clone.dirPath, QStringLiteral("server/user"));
    QVERIFY(clone.answers.isEmpty());
}

// The result is one of three things: -1 when the held answer stays, the position of the answer to
// replace, or the number of answers held when the case is new and its answer is to be appended.
// With three answers held, the last is 3.
void TestSolution::indexOfOldAnswerFindsOlderHeldAnswer_data()
{
    QTest::addColumn<int>("heldVersion");
    QTest::addColumn<int>("incomingVersion");
    QTest::addColumn<bool>("sameCase");
    QTest::addColumn<int>("index");
    QTest::newRow("equal versions are not older") << 3 << 3 << true << -1;
    QTest::newRow("a lower held version is replaced") << 2 << 3 << true << 1;
    QTest::newRow("a higher held version stays") << FinalVersion << 3 << true << -1;
    QTest::newRow("a case not held is appended") << 2 << 3 << false << 3;
    // Final outranks every other version, even a larger number, so 1048577 does not replace
    // 1048576 while the reverse does happen. Between two versions that are not final the larger
    // number wins, as 1048577 does over 7.
    QTest::newRow("a final answer stays against a version above final")
        << FinalVersion << FinalVersion + 1 << true << -1;
    QTest::newRow("a final answer replaces a version above final")
        << FinalVersion + 1 << FinalVersion << true << 1;
    QTest::newRow("a version above final still replaces a lower interim one")
        << 7 << FinalVersion + 1 << true << 1;
}

void TestSolution::indexOfOldAnswerFindsOlderHeldAnswer()
{
    QFETCH(int, heldVersion);
    QFETCH(int, incomingVersion);
    QFETCH(bool, sameCase);
    QFETCH(int, index);
    Case const other = makeCase(1);
    Case const held = makeCase(2);
    // The held case stands in the list twice, at 1 and at 2, the second time with version 0. The
    // first one decides: in the row of 3 against 3 the result is -1, although the answer at 2 is
    // older than the incoming one.
    Solution const solution = makeSolution(
        QString(), { makeAnswer(other, 0), makeAnswer(held, heldVersion), makeAnswer(held, 0) });
    Answer const incoming = makeAnswer(sameCase ? held : makeCase(3), incomingVersion);
    QCOMPARE(solution.indexOfOldAnswer(incoming), index);
    // The overload that is given the indexes worked out beforehand must agree with the plain one,
    // repeated cases included.
    QCOMPARE(solution.indexOfOldAnswer(incoming, firstAnswerIndexes(solution.answers)), index);
}

void TestSolution::answerLookupAndAdd()
{
    Case const first = makeCase(1);
    Case const second = makeCase(2);
    Solution solution = makeSolution(QString(), {});
    // Looking up a case that is not held gives an answer with a null case id and no error, so a
    // caller has to test the id.
    QVERIFY(solution.answer(first).caseId.isNull());

    // The reference points into the answers list, so setting the version changes the solution
    // itself.
    Answer& added = solution.addAnswer(first);
    added.version = 4;
    // Adding a case already held gives back the same element: its address is that of the first
    // answer, the list does not grow, and the version of 4 is not reset.
    QCOMPARE(&solution.addAnswer(first), &solution.answers[0]);
    QCOMPARE(solution.answers.size(), 1);
    QCOMPARE(solution.answer(first).version, 4);
    QCOMPARE(solution.answer(first).fileName, first.answerFileName);

    // From here on the earlier reference is not used again, because an append can move the list's
    // elements in memory.
    solution.addAnswer(second).markAsFinal();
    QCOMPARE(solution.answers.size(), 2);
    QCOMPARE(solution.finalAnswersNum(), 1);
    solution.addAnswer(first).markAsFinal();
    QCOMPARE(solution.finalAnswersNum(), 2);
    // A final version is not enough to be counted: without a file name the answer is not valid, so
    // the number falls from 2 to 1.
    solution.answers[0].fileName.clear();
    QCOMPARE(solution.finalAnswersNum(), 1);
}

void TestSolution::openReadsEveryField()
{
    QTemporaryDir dir;
    // The answers array holds one good element, a bare number and an empty object. The line break
    // and indentation inside the raw string are plain JSON white space.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Раздел.kvsol")),
        solutionFile(QStringLiteral("Иванов Иван"),
            QStringLiteral(R"([{"caseId": "{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}",
                                                       "fileName": "a.html", "version": 2}, 7, {}])"))));
    Solution solution;
    // The folder and the file name are set before open, which reads the file they name; the rest
    // comes from the file.
    solution.dirPath = dir.path();
    solution.fileName = QStringLiteral("Раздел.kvsol");
    QVERIFY(solution.open());
    QVERIFY(solution.isValid());
    QCOMPARE(solution.sectionId, QUuid(sectionId));
    QCOMPARE(solution.userName, QStringLiteral("Иванов Иван"));
    // Damaged elements neither fail the file nor disappear, so positions in the array and in the
    // list agree. The number 7 becomes an answer that is not valid; the empty object becomes one
    // with FinalVersion, which is not final for want of a case id and a name.
    QCOMPARE(solution.answers.size(), 3);
    QCOMPARE(solution.answers.at(0).version, 2);
    QVERIFY(!solution.answers.at(1).isValid());
    QCOMPARE(solution.answers.at(2).version, FinalVersion);
}

// The section id and a user name that is not empty are what a file must have. Apart from the first
// two rows, which are no JSON object at all, each row breaks one of the two and leaves the other
// good, so a failure points at the field.
void TestSolution::openRejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("malformed JSON") << QByteArray(R"({"sectionId": )");
    QTest::newRow("a top-level array") << QByteArray("[]");
    QTest::newRow("no user name") << QStringLiteral(R"({"sectionId": "%1"})").arg(sectionId).toUtf8();
    QTest::newRow("an empty user name") << solutionFile(QString());
    QTest::newRow("a user name of the wrong type")
        << QStringLiteral(R"({"sectionId": "%1", "userName": 5})").arg(sectionId).toUtf8();
    QTest::newRow("no section id") << QByteArray(R"({"userName": "Иванов"})");
    QTest::newRow("a section id that is no UUID")
        << QByteArray(R"({"sectionId": "x", "userName": "Иванов"})");
}

void TestSolution::openRejectsBadFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.kvsol")), content));
    Solution solution;
    solution.dirPath = dir.path();
    solution.fileName = QStringLiteral("a.kvsol");
    QVERIFY(!solution.open());
    // The search leaves out a file that does not open; it returns no half-read solution in its
    // place.
    QVERIFY(Solution::findAll(dir.path()).isEmpty());
}

// The limit is tested from both sides: a solution of exactly MaxSolutionAnswers is read, and one
// more refuses the whole file instead of cutting the list short.
void TestSolution::openReadsAnswersUpToTheLimit_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("read");
    QTest::newRow("a solution of the most answers is read") << MaxSolutionAnswers << true;
    QTest::newRow("a solution of one answer more is refused") << MaxSolutionAnswers + 1 << false;
}

void TestSolution::openReadsAnswersUpToTheLimit()
{
    QFETCH(int, answers);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QStringList elements;
    // Every element gets its own id and name, so nothing but the count can make the solution
    // unacceptable. Chaining two arg calls works here because a UUID's text holds no percent sign
    // that the second call could replace.
    for (int i = 0; i < answers; ++i)
        elements << QStringLiteral(R"({"caseId": "%1", "fileName": "%2.html"})")
                        .arg(QUuid::createUuid().toString())
                        .arg(i);
    QByteArray const content = solutionFile(
        QStringLiteral("Иванов Иван"), QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']'));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.kvsol")), content));

    Solution solution;
    solution.dirPath = dir.path();
    solution.fileName = QStringLiteral("a.kvsol");
    QCOMPARE(solution.open(), read);
    // A refused file leaves the list empty and not filled up to the limit.
    QCOMPARE(solution.answers.size(), read ? answers : 0);
    QCOMPARE(Solution::findAll(dir.path()).size(), read ? 1 : 0);
    Solution fromRecord;
    // The same limit is checked on a record already parsed, with no file involved. Here the result
    // names the reason, where open gives only true or false.
    QCOMPARE(
        fromRecord.readRecord(parse(content)), read ? SolutionRecord::Read : SolutionRecord::TooManyAnswers);
    // A refused record leaves the solution as it was.
    QCOMPARE(fromRecord.isValid(), read);
}

void TestSolution::saveWritesSortedKeysAndReadsBack()
{
    QTemporaryDir dir;
    // One answer has version 0, which would come back as FinalVersion if save left out a version
    // that equals the default of a new answer.
    Solution const solution
        = makeSolution(dir.path(), { makeAnswer(makeCase(1), 2), makeAnswer(makeCase(2), 0) });
    QVERIFY(solution.save());
    QJsonObject const object = parse(fileBytes(dir.filePath(solution.fileName)));
    QCOMPARE(object.keys(),
        (QStringList { QStringLiteral("answers"), QStringLiteral("sectionId"), QStringLiteral("userName") }));
    QCOMPARE(object.value(QStringLiteral("answers")).toArray().size(), 2);

    Solution reread = solution.cloneHeader(dir.path());
    QVERIFY(reread.open());
    QVERIFY(reread.isEqual(solution));
    // Checked on its own because isEqual does not look at file names, so a lost name would pass
    // the line before.
    QCOMPARE(reread.answers.at(0).fileName, solution.answers.at(0).fileName);
}

// Saving does not create the folder. The listing of the parent also shows that a failed save
// leaves no temporary file behind.
void TestSolution::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(!makeSolution(dir.filePath(QStringLiteral("missing")), {}).save());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

// The server's copy is the one merged into, so "here" in the names means the server and "there"
// the local copy. The four cases cover an older answer, a tie, a newer one and one not held.
void TestSolution::mergeTakesOverNewerAnswers()
{
    QTemporaryDir localDir;
    QTemporaryDir serverDir;
    Case const finalThere = makeCase(1);
    Case const tie = makeCase(2);
    Case const newerHere = makeCase(3);
    Case const onlyThere = makeCase(4);
    Solution server = writeSolution(serverDir.path(), "server",
        { makeAnswer(finalThere, 3), makeAnswer(tie, 2), makeAnswer(newerHere, 5) });
    Solution const local = writeSolution(localDir.path(), "local",
        { makeAnswer(finalThere, FinalVersion), makeAnswer(tie, 2), makeAnswer(newerHere, 1),
            makeAnswer(onlyThere, 0) });

    QVERIFY(server.merge(local));
    // Replaced answers keep their positions and the new case goes to the end, which is why the
    // checks below may use fixed indexes.
    QCOMPARE(server.answers.size(), 4);
    QCOMPARE(server.answers.at(0).version, FinalVersion);
    QCOMPARE(server.answers.at(1).version, 2);
    QCOMPARE(server.answers.at(2).version, 5);
    QCOMPARE(server.answers.at(3).caseId, onlyThere.id);
    QDir const here(serverDir.path());
    QCOMPARE(fileBytes(here.filePath(finalThere.answerFileName)), QByteArray("local:1048576"));
    // Both hold version 2, so the documents decide: "server:2" has 8 bytes and "local:2" has 7,
    // and of two interim documents the larger one stays. A change of the tags' lengths could turn
    // this result round.
    QCOMPARE(fileBytes(here.filePath(tie.answerFileName)), QByteArray("server:2"));
    QCOMPARE(fileBytes(here.filePath(newerHere.answerFileName)), QByteArray("server:5"));
    QCOMPARE(fileBytes(here.filePath(onlyThere.answerFileName)), QByteArray("local:0"));

    // The test does not save after the merge, so what the clone reads was written by the merge
    // itself.
    Solution stored = server.cloneHeader(serverDir.path());
    QVERIFY(stored.open());
    QVERIFY(stored.isEqual(server));
}

void TestSolution::mergeStopsWhenDocumentIsMissing()
{
    QTemporaryDir localDir;
    QTemporaryDir serverDir;
    Case const first = makeCase(1);
    Case const second = makeCase(2);
    // The server holds only the second case, so the first one, whose document is about to go
    // missing, would have to be appended.
    Solution server = writeSolution(serverDir.path(), "server", { makeAnswer(second, 0) });
    QByteArray const storedBefore = fileBytes(serverDir.filePath(server.fileName));
    Solution const local
        = writeSolution(localDir.path(), "local", { makeAnswer(first, 1), makeAnswer(second, 2) });
    QVERIFY(QFile::remove(localDir.filePath(first.answerFileName)));

    QVERIFY(!server.merge(local));
    // Neither the stored file nor the answers in memory may change. The second answer is newer, 2
    // against 0, and its document is there, yet it is not taken either: an answer without its
    // document stops the merge as a whole.
    QCOMPARE(fileBytes(serverDir.filePath(server.fileName)), storedBefore);
    QCOMPARE(server.answers.size(), 1);
    QCOMPARE(fileBytes(serverDir.filePath(second.answerFileName)), QByteArray("server:0"));
}

// A null document means that no file is written. Text without markup, such as "здесь", stands for
// a file that exists but does not count as a document.
void TestSolution::mergeRestoresTheDocumentOfAFinalAnswer_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("hereDocument");
    QTest::addColumn<QByteArray>("thereDocument");
    QTest::addColumn<QByteArray>("expected");
    // What answersToTakeFrom counts beforehand: the restores the merge makes.
    QTest::addColumn<int>("taken");

    QByteArray const here = "<html><body><p>здесь</p></body></html>";
    QByteArray const there = "<html><body><p>там</p></body></html>";
    QTest::newRow("a final document missing here is copied from there")
        << FinalVersion << QByteArray() << there << there << 1;
    // The file here exists, so looking for its presence would not be enough: its content decides
    // that it is no document and may be replaced.
    QTest::newRow("a final document that is no document here is replaced from there")
        << FinalVersion << QByteArray("здесь") << there << there << 1;
    // The other entered text is kept beside it (mergeSettlesAnswersOfOneVersion).
    QTest::newRow("a final document present here stays") << FinalVersion << here << there << here << 1;
    QTest::newRow("a final document missing in both stays missing")
        << FinalVersion << QByteArray() << QByteArray() << QByteArray() << 0;
    // The check applies to the other side too. A damaged copy is not brought in, even where
    // nothing stands here to lose.
    QTest::newRow("a final document is not taken from a copy that is no document")
        << FinalVersion << QByteArray() << QByteArray("там") << QByteArray() << 0;
    // Of two answers of one version the one whose document stands wins.
    QTest::newRow("an interim document missing here is taken from there at the same version")
        << 4 << QByteArray() << there << there << 1;
}

// Both copies hold the same answer in the same version, so nothing is taken over as newer.
void TestSolution::mergeRestoresTheDocumentOfAFinalAnswer()
{
    QFETCH(int, version);
    QFETCH(QByteArray, hereDocument);
    QFETCH(QByteArray, thereDocument);
    QFETCH(QByteArray, expected);
    QFETCH(int, taken);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    // Neither solution is saved and the documents are written separately below, so a row can leave
    // out one or both of them.
    Solution here = makeSolution(hereDir.path(), { makeAnswer(c, version) });
    Solution const there = makeSolution(thereDir.path(), { makeAnswer(c, version) });
    if (!hereDocument.isNull())
        QVERIFY(writeFile(hereDir.filePath(c.answerFileName), hereDocument));
    if (!thereDocument.isNull())
        QVERIFY(writeFile(thereDir.filePath(c.answerFileName), thereDocument));

    // The count is asked for before the merge, as it is a forecast of what the merge will do;
    // afterwards there would be nothing left to count.
    QCOMPARE(here.answersToTakeFrom(there), taken);
    QVERIFY(here.merge(there));

    QCOMPARE(here.answers.size(), 1);
    QCOMPARE(here.answers.first().version, version);
    QString const document = hereDir.filePath(c.answerFileName);
    // A missing file is turned into a null array, and QByteArray compares null and empty as equal,
    // so a row expecting nothing passes when the file is absent.
    QCOMPARE(QFileInfo::exists(document) ? fileBytes(document) : QByteArray(), expected);
    // In these rows a real document begins with "<html>", so a leading "<" in the expected bytes
    // tells whether hasDocument should be true. Nothing expected gives false.
    QCOMPARE(here.hasDocument(here.answers.first()), expected.startsWith('<'));
    // By default a merge copies, so the source keeps its document unchanged.
    if (!thereDocument.isNull())
        QCOMPARE(fileBytes(thereDir.filePath(c.answerFileName)), thereDocument);
    // No solution file existed before the merge, so it must have written one, even in the rows
    // where nothing was taken.
    Solution stored = here.cloneHeader(hereDir.path());
    QVERIFY(stored.open());
    QCOMPARE(stored.answers.first().version, version);
}

void TestSolution::restoreThatCannotCopyFailsAndSavesNothing()
{
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    Solution const here = makeSolution(hereDir.path(), { makeAnswer(c, FinalVersion) });
    Solution const there = makeSolution(thereDir.path(), { makeAnswer(c, FinalVersion) });
    QVERIFY(writeFile(thereDir.filePath(c.answerFileName), "<html><body><p>там</p></body></html>"));
    QVERIFY(here.save());
    QByteArray const storedBefore = fileBytes(hereDir.filePath(here.fileName));
    // A folder stands where the document goes: it is no document, and nothing can replace it.
    QVERIFY(QDir(hereDir.path()).mkdir(c.answerFileName));

    // The single restore is tried first, to show that the failure starts there; the merge below
    // meets the same obstacle and must pass it on instead of recording success.
    QVERIFY(!here.restoreDocument(there, c.id));
    // The merge needs a solution it may change. The copy has the same folder, so both work on the
    // same files.
    Solution merged = here;
    QVERIFY(!merged.merge(there));
    QCOMPARE(fileBytes(hereDir.filePath(here.fileName)), storedBefore);
    // The folder that stood in the way is still there: a failed restore does not clear it away.
    QVERIFY(QFileInfo(hereDir.filePath(c.answerFileName)).isDir());
}

// Interim answers go by the documents alone: the larger wins, and at equal size the one with the
// greater SHA-256, whichever side holds it. An entered answer stays as it is held. In both cases
// the losing text is kept beside, unless it is missing or equal.
void TestSolution::mergeSettlesAnswersOfOneVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("heldText");
    QTest::addColumn<QByteArray>("incomingText");
    QTest::addColumn<QByteArray>("keptText");
    // Null when nothing is to be kept beside.
    QTest::addColumn<QByteArray>("besideText");
    // Cyrillic letters take two bytes in UTF-8: this text has eight letters and two hyphens, 18
    // bytes, and the next has six letters and two hyphens, 14 bytes. It is these sizes that the
    // rows compare.
    QByteArray const longer("а-без-сети");
    QByteArray const shorter("б-в-сети");
    // Of one size; "кот" has the greater SHA-256 (7709… against 1cf0…).
    QByteArray const greater("кот");
    QByteArray const lesser("кит");
    QTest::newRow("an interim larger document replaces the held one, which is kept beside")
        << 1 << shorter << longer << longer << shorter;
    QTest::newRow("an interim larger held document stays and the other is kept beside")
        << 1 << longer << shorter << longer << shorter;
    QTest::newRow("of interim documents of one size the greater checksum replaces the held one")
        << 3 << lesser << greater << greater << lesser;
    QTest::newRow("of interim documents of one size the held greater checksum stays")
        << 3 << greater << lesser << greater << lesser;
    QTest::newRow("an interim document that stands replaces a missing one, nothing kept beside")
        << 2 << QByteArray() << shorter << shorter << QByteArray();
    QTest::newRow("an interim held document stays against a missing one, nothing kept beside")
        << 2 << shorter << QByteArray() << shorter << QByteArray();
    // Size and checksum do not count for an entered answer: the held text stays although it is
    // smaller, and in the next row although its checksum is the lesser one.
    QTest::newRow("an entered answer keeps its smaller text and the other entered text is kept beside")
        << FinalVersion << shorter << longer << shorter << longer;
    QTest::newRow("an entered answer keeps its lesser checksum and the other entered text is kept beside")
        << FinalVersion << lesser << greater << lesser << greater;
    QTest::newRow("two interim answers with equal texts are no conflict")
        << 4 << longer << longer << longer << QByteArray();
    QTest::newRow("two entered answers with equal texts are no conflict")
        << FinalVersion << longer << longer << longer << QByteArray();
}

// Answers of one version tell nothing by their records: the documents decide, and the text that
// is not kept as the answer stays readable beside it, written once.
void TestSolution::mergeSettlesAnswersOfOneVersion()
{
    QFETCH(int, version);
    QFETCH(QByteArray, heldText);
    QFETCH(QByteArray, incomingText);
    QFETCH(QByteArray, keptText);
    QFETCH(QByteArray, besideText);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    Solution held = writeTextSolution(hereDir.path(), makeAnswer(c, version), heldText);
    Solution const other = writeTextSolution(thereDir.path(), makeAnswer(c, version), incomingText);
    // There is something to settle when the held text gives way or when another text must be kept
    // beside. Only the rows with equal texts, and the one whose other document is missing, leave
    // nothing to do.
    bool const settles = keptText != heldText || !besideText.isNull();
    QCOMPARE(held.answersToTakeFrom(other), settles ? 1 : 0);
    // isSettledWith must say the same as the count in the line above: settled is exactly when
    // nothing is to be taken.
    QCOMPARE(held.isSettledWith(other), !settles);

    QVERIFY(held.merge(other));

    QDir const here(hereDir.path());
    QString const beside = QStringLiteral("Раздел Кейс1 Ответ (другой текст).html");
    QCOMPARE(fileBytes(here.filePath(c.answerFileName)), keptText);
    // In the listing's name order.
    QStringList expected { c.answerFileName, held.fileName };
    // The text kept beside comes first in the listing because a space sorts before a dot: "Ответ
    // (" precedes "Ответ.html", and for the same reason both precede "Раздел.kvsol".
    if (!besideText.isNull()) {
        expected.prepend(beside);
        QCOMPARE(fileBytes(here.filePath(beside)), besideText);
        QCOMPARE(held.otherTextFilesOf(held.answer(c)), QStringList { beside });
    }
    // The whole listing is compared, so a needless copy kept beside or a leftover temporary file
    // fails the test.
    QCOMPARE(entriesOf(hereDir.path()), expected);
    Solution stored = held.cloneHeader(hereDir.path());
    QVERIFY(stored.open());
    QCOMPARE(stored.answer(c).version, version);

    // A second merge of the same copies finds everything settled and writes no text again.
    QString const identity = fileIdentity(here.filePath(beside));
    // The two documents may still differ at this point, and the pair counts as settled all the
    // same, because the text that lost is found beside the answer. Without that, every later merge
    // would take up the same conflict again.
    QCOMPARE(held.answersToTakeFrom(other), 0);
    QVERIFY(held.isSettledWith(other));
    QVERIFY(held.merge(other));
    QCOMPARE(entriesOf(hereDir.path()), expected);
    // An unchanged identity shows that the text kept beside was left alone and not written anew
    // with the same bytes. In rows without such a text both identities are empty and compare
    // equal.
    QCOMPARE(fileIdentity(here.filePath(beside)), identity);
}

// Each pair of texts is given in both orders, so a result that depended on which side is called
// first would fail one of them.
void TestSolution::answersOfOneVersionEndWithOneTextMergedEitherWay_data()
{
    QTest::addColumn<QByteArray>("firstText");
    QTest::addColumn<QByteArray>("secondText");
    QTest::newRow("interim documents of different sizes")
        << QByteArray("а-без-сети") << QByteArray("б-в-сети");
    QTest::newRow("interim documents of different sizes the other way round")
        << QByteArray("б-в-сети") << QByteArray("а-без-сети");
    QTest::newRow("interim documents of one size") << QByteArray("кит") << QByteArray("кот");
    QTest::newRow("interim documents of one size the other way round")
        << QByteArray("кот") << QByteArray("кит");
}

// Two computers merge each other's copy at once, neither having seen the other's result: both
// end with the same text, and each keeps the other one beside it.
void TestSolution::answersOfOneVersionEndWithOneTextMergedEitherWay()
{
    QFETCH(QByteArray, firstText);
    QFETCH(QByteArray, secondText);
    QTemporaryDir firstDir;
    QTemporaryDir secondDir;
    QTemporaryDir firstCopyDir;
    QTemporaryDir secondCopyDir;
    Case const c = makeCase(1);
    Answer const answer = makeAnswer(c, 1);
    Solution first = writeTextSolution(firstDir.path(), answer, firstText);
    Solution second = writeTextSolution(secondDir.path(), answer, secondText);
    // The copies have folders of their own and are not touched by the first merge, so the second
    // one still sees the state from before it.
    Solution const firstCopy = writeTextSolution(firstCopyDir.path(), answer, firstText);
    Solution const secondCopy = writeTextSolution(secondCopyDir.path(), answer, secondText);

    QVERIFY(first.merge(secondCopy));
    QVERIFY(second.merge(firstCopy));

    QByteArray const firstKept = fileBytes(first.dir().filePath(c.answerFileName));
    QCOMPARE(fileBytes(second.dir().filePath(c.answerFileName)), firstKept);
    // The test does not name a winner; it demands that the winner is one of the two texts, and
    // then takes the other as the one to be found beside.
    QVERIFY(firstKept == firstText || firstKept == secondText);
    QByteArray const other = firstKept == firstText ? secondText : firstText;
    QString const beside = QStringLiteral("Раздел Кейс1 Ответ (другой текст).html");
    QCOMPARE(fileBytes(first.dir().filePath(beside)), other);
    QCOMPARE(fileBytes(second.dir().filePath(beside)), other);
    // Once both sides hold the same pair of texts, looking at each other's real folder finds
    // nothing more to do, so the exchange comes to rest.
    QVERIFY(first.isSettledWith(second));
    QVERIFY(second.isSettledWith(first));
}

// A name an answer gives its document is that answer's, even when it reads as another text's.
void TestSolution::otherTextNeverTakesAnotherAnswersDocument()
{
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const first = makeCase(1);
    Case second = makeCase(2);
    // This is exactly the name the first other text of case 1 would get, so the merge finds it
    // taken by a document that belongs to case 2.
    second.answerFileName = QStringLiteral("Раздел Кейс1 Ответ (другой текст).html");
    Solution held = makeSolution(hereDir.path(), { makeAnswer(first, FinalVersion), makeAnswer(second, 1) });
    // The documents get contents of their own, without a version, so that each of the three texts
    // can be recognised wherever it ends up.
    QVERIFY(writeFile(held.dir().filePath(first.answerFileName), "here"));
    QVERIFY(writeFile(held.dir().filePath(second.answerFileName), "second case"));
    QVERIFY(held.save());
    Solution const other = writeTextSolution(thereDir.path(), makeAnswer(first, FinalVersion), "there");

    QVERIFY(held.merge(other));

    QDir const here(hereDir.path());
    QCOMPARE(fileBytes(here.filePath(first.answerFileName)), QByteArray("here"));
    QCOMPARE(fileBytes(here.filePath(second.answerFileName)), QByteArray("second case"));
    // The text moves on to the next free name. Both answers to case 1 are entered, so "here" stays
    // in place and "there" is the one set aside.
    QString const beside = QStringLiteral("Раздел Кейс1 Ответ (другой текст 2).html");
    QCOMPARE(fileBytes(here.filePath(beside)), QByteArray("there"));
    // The document of case 2 fits the pattern of another text's name, but it must not be listed as
    // one, because an answer names it.
    QCOMPARE(held.otherTextFilesOf(held.answer(first)), QStringList { beside });
}

// The number is left out for the first text and written from the second on. It goes before the
// suffix, so the file still opens as the kind of document it is.
void TestSolution::otherTextNamesAreNoSolutionFiles_data()
{
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("otherTextName");
    QTest::newRow("the first other text of a document") << QStringLiteral(
        "Раздел Кейс1 Ответ.html") << 1 << QStringLiteral("Раздел Кейс1 Ответ (другой текст).html");
    QTest::newRow("the third other text is numbered") << QStringLiteral(
        "Раздел Кейс1 Ответ.html") << 3 << QStringLiteral("Раздел Кейс1 Ответ (другой текст 3).html");
    QTest::newRow("a document in a subfolder keeps it")
        << QStringLiteral("ответы/Кейс.htm") << 1 << QStringLiteral("ответы/Кейс (другой текст).htm");
    // Keeping this suffix would give the other text the name of a solution file. The letter case
    // of ".KVSOL" makes no difference, and a name without a suffix gets ".html" as well.
    QTest::newRow("a document named as a solution file gets an html name")
        << QStringLiteral("Кейс.KVSOL") << 1 << QStringLiteral("Кейс (другой текст).html");
    QTest::newRow("a document without a suffix gets an html name")
        << QStringLiteral("Кейс") << 2 << QStringLiteral("Кейс (другой текст 2).html");
}

void TestSolution::otherTextNamesAreNoSolutionFiles()
{
    QFETCH(QString, documentName);
    QFETCH(int, number);
    QFETCH(QString, otherTextName);
    QCOMPARE(otherTextFileName(documentName, number), otherTextName);
}

// Unlike a merge, this restore judges the file here by whether it is there and by its size, not by
// its content. The copy it would take is still checked for being a document, and interim answers
// are left alone.
void TestSolution::restoreLostDocumentsLooksOnlyAtTheFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("hereDocument");
    QTest::addColumn<QByteArray>("thereDocument");
    QTest::addColumn<QByteArray>("expected");

    QByteArray const there = "<html><body><p>там</p></body></html>";
    QTest::newRow("a final document missing here is copied from there")
        << FinalVersion << QByteArray() << there << there;
    // QByteArray("") is empty but not null, so the test writes a file of no bytes; such a file
    // counts as lost.
    QTest::newRow("an empty final document here is replaced from there")
        << FinalVersion << QByteArray("") << there << there;
    // A merge replaces this same file, as mergeRestoresTheDocumentOfAFinalAnswer shows. Here it
    // stays, because a file that is not empty counts as standing.
    QTest::newRow("a final file here that is no document is left to the page")
        << FinalVersion << QByteArray("здесь") << there << QByteArray("здесь");
    QTest::newRow("a final document is not taken from a copy that is no document")
        << FinalVersion << QByteArray() << QByteArray("там") << QByteArray();
    QTest::newRow("an interim document is not restored") << 4 << QByteArray() << there << QByteArray();
}

void TestSolution::restoreLostDocumentsLooksOnlyAtTheFile()
{
    QFETCH(int, version);
    QFETCH(QByteArray, hereDocument);
    QFETCH(QByteArray, thereDocument);
    QFETCH(QByteArray, expected);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    Solution const here = makeSolution(hereDir.path(), { makeAnswer(c, version) });
    Solution const there = makeSolution(thereDir.path(), { makeAnswer(c, version) });
    if (!hereDocument.isNull())
        QVERIFY(writeFile(hereDir.filePath(c.answerFileName), hereDocument));
    if (!thereDocument.isNull())
        QVERIFY(writeFile(thereDir.filePath(c.answerFileName), thereDocument));

    // True means that nothing failed, not that something was restored: the rows where the document
    // stays as it was must return it too.
    QVERIFY(here.restoreLostDocuments(there));

    QString const document = hereDir.filePath(c.answerFileName);
    QCOMPARE(QFileInfo::exists(document) ? fileBytes(document) : QByteArray(), expected);
    // Nothing but documents is written: no solution file appears.
    QVERIFY(!QFileInfo::exists(hereDir.filePath(here.fileName)));
}

// A size of -1 means that the look found no file. The 40 is just a size that passes for a standing
// document; on disk there is nothing.
void TestSolution::restoreLostDocumentsGoesByTheLooksGiven_data()
{
    QTest::addColumn<bool>("looked");
    QTest::addColumn<qint64>("lookedSize");
    QTest::addColumn<bool>("restored");
    // The disk has no document, so only trusting the look explains that none is restored. This
    // shows that the file is not checked a second time.
    QTest::newRow("a document the look found standing is not looked at again") << true << qint64(40) << false;
    QTest::newRow("a document the look found missing is restored") << true << qint64(-1) << true;
    QTest::newRow("a document the look found empty is restored") << true << qint64(0) << true;
    // A file larger than MaxDocumentFileSize is treated like a lost one; one byte more than the
    // limit is the smallest such size.
    QTest::newRow("a document the look found beyond the cap is restored")
        << true << MaxDocumentFileSize + 1 << true;
    // No look is entered in this row, so its size of 40 is not used and the missing file is found
    // on disk.
    QTest::newRow("a document not looked at is looked at") << false << qint64(40) << true;
}

// The document here is missing on disk; what the look says decides whether it is restored.
void TestSolution::restoreLostDocumentsGoesByTheLooksGiven()
{
    QFETCH(bool, looked);
    QFETCH(qint64, lookedSize);
    QFETCH(bool, restored);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    Solution const here = makeSolution(hereDir.path(), { makeAnswer(c, FinalVersion) });
    Solution const there = makeSolution(thereDir.path(), { makeAnswer(c, FinalVersion) });
    QByteArray const text = "<html><body><p>там</p></body></html>";
    QVERIFY(writeFile(thereDir.filePath(c.answerFileName), text));
    DocumentLooks looks;
    // Looks are filed under the document's name as the answer gives it. A name without an entry
    // falls back to the file itself, even though a table of looks is passed.
    if (looked)
        looks.insert(c.answerFileName, DocumentLook { lookedSize });

    QVERIFY(here.restoreLostDocuments(there, &looks));

    QString const document = hereDir.filePath(c.answerFileName);
    QCOMPARE(
        QFileInfo::exists(document) ? fileBytes(document) : QByteArray(), restored ? text : QByteArray());
}

// With TieLook::Sizes two documents are told apart by their sizes alone, so different texts of one
// size are not reported.
void TestSolution::tiesBySizesGoByTheLooksGiven_data()
{
    QTest::addColumn<bool>("looked");
    QTest::addColumn<qint64>("lookedSize");
    QTest::addColumn<bool>("tie");
    QTest::newRow("documents of one size on disk are no tie by sizes") << false << qint64(0) << false;
    // The 500 differs from the real size of the document here, so the pair becomes a tie although
    // the two files on disk are equally large.
    QTest::newRow("a size the look found larger is a tie") << true << qint64(500) << true;
    QTest::newRow("a document the look found missing is no tie") << true << qint64(-1) << false;
}

// Two interim answers of one version whose documents on disk have one size; the look at the
// other folder's document stands for the file.
void TestSolution::tiesBySizesGoByTheLooksGiven()
{
    QFETCH(bool, looked);
    QFETCH(qint64, lookedSize);
    QFETCH(bool, tie);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const c = makeCase(1);
    Solution const here = makeSolution(hereDir.path(), { makeAnswer(c, 3) });
    Solution const there = makeSolution(thereDir.path(), { makeAnswer(c, 3) });
    // Both documents have 43 bytes: the markup takes 33 and each word has five Cyrillic letters of
    // two bytes. A change to one of the words must keep the sizes equal, or the first row loses
    // its point.
    QVERIFY(writeFile(hereDir.filePath(c.answerFileName), "<html><body><p>здесь</p></body></html>"));
    QVERIFY(writeFile(thereDir.filePath(c.answerFileName), "<html><body><p>тутам</p></body></html>"));
    DocumentLooks looks;
    if (looked)
        looks.insert(c.answerFileName, DocumentLook { lookedSize });

    // The looks describe the folder of the solution passed in, while in restoreLostDocuments they
    // describe the folder of the solution it is called on.
    QSet<QUuid> const ties = here.tiesToSettle(there, TieLook::Sizes, &looks);

    QCOMPARE(ties.contains(c.id), tie);
}

// The column secondInSection matters only when a section is passed. The last row has an unknown
// case as well, but without a section there is nothing to check it against.
void TestSolution::ownsItsDocumentsWhenNoneIsShared_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<bool>("secondInSection");
    QTest::addColumn<bool>("withSection");
    QTest::addColumn<bool>("owns");
    QString const own = QStringLiteral("Раздел Кейс2 Ответ.html");
    QString const first = QStringLiteral("Раздел Кейс1 Ответ.html");
    QTest::newRow("every answer names its own document") << own << true << true << true;
    QTest::newRow("two answers name one document") << first << true << true << false;
    // Names that differ in letter case alone lead to one file on some file systems, so they count
    // as shared everywhere; the "./" in the next row is likewise removed before comparing.
    QTest::newRow("two answers name one document in two letter cases")
        << QStringLiteral("раздел кейс1 ответ.HTML") << true << true << false;
    QTest::newRow("two answers name one document, one through a dot segment")
        << QStringLiteral("./Раздел Кейс1 Ответ.html") << true << false << false;
    // One answer is enough for a clash here, because its document would take the place of the
    // solution file.
    QTest::newRow("an answer names the solution file")
        << QStringLiteral("Раздел.kvsol") << true << false << false;
    QTest::newRow("an answer to a case the section does not hold") << own << false << true << false;
    QTest::newRow("an answer to an unknown case when no section is given") << own << false << false << true;
}

void TestSolution::ownsItsDocumentsWhenNoneIsShared()
{
    QFETCH(QString, secondName);
    QFETCH(bool, secondInSection);
    QFETCH(bool, withSection);
    QFETCH(bool, owns);
    Case const first = makeCase(1);
    Case const second = makeCase(2);
    Answer secondAnswer = makeAnswer(second, 6);
    secondAnswer.fileName = secondName;
    Solution const solution = makeSolution(QString(), { makeAnswer(first, FinalVersion), secondAnswer });
    Section section;
    // The first case is always part of the section, so in the rows that pass one the outcome
    // depends on the second answer alone.
    section.cases = { first };
    if (secondInSection)
        section.cases.append(second);
    QCOMPARE(solution.ownsItsDocuments(withSection ? &section : nullptr), owns);
}

void TestSolution::sharedDocumentsGroupTheAnswersNamingOne_data()
{
    QTest::addColumn<QStringList>("names");
    // Each group as "name=indexes", a "*" after the solution file's name, groups joined by "; ".
    QTest::addColumn<QString>("groups");
    QTest::newRow("every answer names its own document")
        << QStringList { QStringLiteral("a.html"), QStringLiteral("b.html") } << QString();
    // Indexes count positions in the answers list: "a.html" stands at 0 and 2, and "b.html", named
    // once, forms no group.
    QTest::newRow("two of three answers name one document") << QStringList { QStringLiteral("a.html"),
        QStringLiteral("b.html"), QStringLiteral("a.html") } << QStringLiteral("a.html=0,2");
    // The group carries the spelling met first; the second one, with its dot segment and capitals,
    // is matched to it.
    QTest::newRow("two answers name one document in two letter cases and through a dot segment")
        << QStringList { QStringLiteral("Ответ.html"), QStringLiteral("./ОТВЕТ.HTML") }
        << QStringLiteral("Ответ.html=0,1");
    // A single answer makes a group when it names the solution file, and the group shows the
    // solution's own spelling of the name, not the answer's.
    QTest::newRow("an answer names the solution file") << QStringList { QStringLiteral("a.html"),
        QStringLiteral("раздел.KVSOL") } << QStringLiteral("Раздел.kvsol*=1");
    // The solution file's group leads although its answer is the last, at 4. The others follow by
    // their first appearance, so b.html, met at 0, comes before a.html, met at 1.
    QTest::newRow("the solution file's group comes first, then the others as first met")
        << QStringList { QStringLiteral("b.html"), QStringLiteral("a.html"), QStringLiteral("a.html"),
               QStringLiteral("b.html"), QStringLiteral("Раздел.kvsol") }
        << QStringLiteral("Раздел.kvsol*=4; b.html=0,3; a.html=1,2");
}

void TestSolution::sharedDocumentsGroupTheAnswersNamingOne()
{
    QFETCH(QStringList, names);
    QFETCH(QString, groups);
    QList<Answer> answers;
    for (int i = 0; i < names.size(); ++i) {
        // Each answer belongs to a case of its own, so a group can only come from the file names.
        Answer answer = makeAnswer(makeCase(i + 1), 1);
        answer.fileName = names.at(i);
        answers.append(answer);
    }
    Solution const solution = makeSolution(QString(), answers);

    QStringList found;
    for (SharedDocument const& document : solution.sharedDocuments()) {
        QStringList indexes;
        for (int index : document.answerIndexes)
            indexes.append(QString::number(index));
        // Puts a group into the form the table uses: answers 0 and 2 naming "a.html" give
        // "a.html=0,2". An empty list of groups joins to an empty string.
        found.append(document.fileName + (document.isSolutionFile ? QStringLiteral("*") : QString())
            + QLatin1Char('=') + indexes.join(QLatin1Char(',')));
    }
    QCOMPARE(found.join(QStringLiteral("; ")), groups);
    // The same judgement as the one the client and collect make.
    QCOMPARE(solution.ownsItsDocuments(), groups.isEmpty());
}

// There are two outcomes besides taking the answer. One answer that would replace another's
// document here is left out and the merge still succeeds; a solution whose own answers clash is
// refused as a whole and merge returns false.
void TestSolution::mergeNeverLetsOneAnswerReplaceAnothersDocument_data()
{
    QTest::addColumn<int>("incomingCase");
    QTest::addColumn<QString>("incomingName");
    QTest::addColumn<bool>("alsoTheFirstNamingIt");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<int>("secondVersion");
    QTest::addColumn<QByteArray>("secondDocument");
    QString const firstDocument = QStringLiteral("Раздел Кейс1 Ответ.html");
    QString const secondDocument = QStringLiteral("Раздел Кейс2 Ответ.html");
    QTest::newRow("a newer answer to its own case is taken")
        << 2 << secondDocument << false << true << 6 << QByteArray("there:6");
    // Version 6 would beat the held 1, but the name belongs to the document of case 1, so the
    // newer version does not help.
    QTest::newRow("a newer answer to another held case naming the entered answer's document is left out")
        << 2 << firstDocument << false << true << 1 << QByteArray("here:1");
    QTest::newRow("an answer to an unknown case naming the entered answer's document is left out")
        << 3 << firstDocument << false << true << 1 << QByteArray("here:1");
    QTest::newRow("a solution with an answer naming the solution file gives nothing")
        << 3 << QStringLiteral("Раздел.kvsol") << false << false << 1 << QByteArray("here:1");
    // The same name as two rows above, but now the incoming solution's own first answer claims it
    // too, which turns the skipped answer into a refused solution.
    QTest::newRow("a solution whose two answers name one document gives nothing")
        << 2 << firstDocument << true << false << 1 << QByteArray("here:1");
}

// An answer's document belongs to its case: no other answer's file ever replaces it.
void TestSolution::mergeNeverLetsOneAnswerReplaceAnothersDocument()
{
    QFETCH(int, incomingCase);
    QFETCH(QString, incomingName);
    QFETCH(bool, alsoTheFirstNamingIt);
    QFETCH(bool, merged);
    QFETCH(int, secondVersion);
    QFETCH(QByteArray, secondDocument);
    QTemporaryDir hereDir;
    QTemporaryDir thereDir;
    Case const first = makeCase(1);
    Case const second = makeCase(2);
    Case const unknown = makeCase(3);
    Solution held
        = writeSolution(hereDir.path(), "here", { makeAnswer(first, FinalVersion), makeAnswer(second, 1) });
    Answer answer = makeAnswer(incomingCase == 2 ? second : unknown, 6);
    answer.fileName = incomingName;
    QList<Answer> incoming { answer };
    if (alsoTheFirstNamingIt)
        incoming.prepend(makeAnswer(first, FinalVersion));
    Solution const other = makeSolution(thereDir.path(), incoming);
    // The incoming solution is not saved, so in the row where an answer names "Раздел.kvsol" this
    // file is a mere document and overwrites nothing.
    QVERIFY(writeFile(other.dir().filePath(incomingName), "there:6"));

    QCOMPARE(held.merge(other), merged);
    QDir const here(hereDir.path());
    // Expected in every row: whatever the incoming answer claims, the entered answer's document
    // keeps its bytes.
    QCOMPARE(fileBytes(here.filePath(first.answerFileName)), QByteArray("here:1048576"));
    QCOMPARE(fileBytes(here.filePath(second.answerFileName)), secondDocument);
    Solution stored = held.cloneHeader(hereDir.path());
    QVERIFY(stored.open());
    // The unknown case is never appended, so there are two answers in every row, and the stored
    // file says so as well as the object in memory.
    QCOMPARE(stored.answers.size(), 2);
    QCOMPARE(stored.answer(first).version, FinalVersion);
    QCOMPARE(stored.answer(second).version, secondVersion);
}

void TestSolution::mergeSkipsNamesLeavingFolders_data()
{
    QTest::addColumn<QString>("badName");
    QTest::addColumn<bool>("unixFile");
    QTest::newRow("a name climbing out of the folder") << QStringLiteral("../victim.html") << false;
    // A backslash separates folders on Windows and is an ordinary character elsewhere; the name is
    // passed over on both, so a solution gives the same result wherever it is merged.
    QTest::newRow("a name climbing out with backslashes") << QStringLiteral("..\\victim.html") << false;
    // The temporary folder does not exist yet when the table is filled, so the test puts its path
    // in place of "@WORK@".
    QTest::newRow("an absolute name") << QStringLiteral("@WORK@/victim.html") << false;
    QTest::newRow("a link in the other folder leading out") << QStringLiteral("link.html") << true;
    QTest::newRow("an empty name") << QString() << false;
}

void TestSolution::mergeSkipsNamesLeavingFolders()
{
    QFETCH(QString, badName);
    QFETCH(bool, unixFile);
    if (unixFile)
        KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir work;
    QDir root(work.path());
    QVERIFY(root.mkpath(QStringLiteral("shared/user")));
    QVERIFY(root.mkpath(QStringLiteral("local/user")));
    // Two files stand where the bad names lead. From shared/user, "../victim.html" reaches the one
    // in shared, while the absolute name and the link reach the one at the top.
    QString const victim = work.filePath(QStringLiteral("victim.html"));
    QString const sharedVictim = work.filePath(QStringLiteral("shared/victim.html"));
    QVERIFY(writeFile(victim, "victim"));
    QVERIFY(writeFile(sharedVictim, "shared victim"));
    badName.replace(QStringLiteral("@WORK@"), work.path());

    QString const sharedDir = work.filePath(QStringLiteral("shared/user"));
    QString const localDir = work.filePath(QStringLiteral("local/user"));
    // A symbolic link only where the file system has one; the row that names it skips elsewhere.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(victim, sharedDir + QStringLiteral("/link.html")));
#endif
    Case const good = makeCase(1);
    Answer hostile = makeAnswer(makeCase(2), FinalVersion);
    hostile.fileName = badName;
    // The bad answer comes first, so the good one is taken only if the merge passes over the first
    // and goes on.
    Solution shared = makeSolution(sharedDir, { hostile, makeAnswer(good, FinalVersion) });
    QVERIFY(writeFile(shared.dir().filePath(good.answerFileName), "good"));
    QVERIFY(shared.save());
    Solution local = writeSolution(localDir, "local", {});

    // Taking the shared copy in must neither read nor write through the hostile name...
    QVERIFY(local.merge(shared));
    // A name that leaves the folder does not fail the merge; its answer is dropped and the others
    // go through.
    QCOMPARE(local.answers.size(), 1);
    QCOMPARE(local.answers.at(0).caseId, good.id);
    QCOMPARE(entriesOf(localDir), (QStringList { good.answerFileName, local.fileName }));
    // There is no victim file in the local folder, so a document written through "../victim.html"
    // would show up here as a new entry.
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("local"))), QStringList { QStringLiteral("user") });

    // ...and neither may giving the local copy out to the shared one.
    Answer outgoing = hostile;
    outgoing.version = FinalVersion;
    local.answers.append(outgoing);
    // The clone holds no answers, so both of the local ones are new to it, and the bad one cannot
    // be passed over merely for not being newer.
    Solution sharedCopy = shared.cloneHeader(sharedDir);
    QVERIFY(sharedCopy.merge(local));
    QCOMPARE(fileBytes(victim), QByteArray("victim"));
    QCOMPARE(fileBytes(sharedVictim), QByteArray("shared victim"));
    QCOMPARE(sharedCopy.answers.size(), 1);
}

void TestSolution::mergeThatMovesTakesTheDocumentsOutOfTheOtherFolder()
{
    QTemporaryDir collectedDir;
    QTemporaryDir unpackedDir;
    Case const newer = makeCase(1);
    Case const tie = makeCase(2);
    Case const onlyThere = makeCase(3);
    Solution collected
        = writeSolution(collectedDir.path(), "collected", { makeAnswer(newer, 1), makeAnswer(tie, 4) });
    Solution const unpacked = writeSolution(unpackedDir.path(), "unpacked",
        { makeAnswer(newer, FinalVersion), makeAnswer(tie, 4), makeAnswer(onlyThere, 2) });

    // The source solution is const: moving takes its documents away but leaves the object and its
    // solution file as they were.
    QVERIFY(collected.merge(unpacked, DocumentTransfer::Move));

    QDir const here(collectedDir.path());
    QCOMPARE(fileBytes(here.filePath(newer.answerFileName)), QByteArray("unpacked:1048576"));
    // A tie again settled by size: "collected:4" has 11 bytes and "unpacked:4" has 10, so the held
    // document stays.
    QCOMPARE(fileBytes(here.filePath(tie.answerFileName)), QByteArray("collected:4"));
    QCOMPARE(fileBytes(here.filePath(onlyThere.answerFileName)), QByteArray("unpacked:2"));
    // Only the documents taken over have left; the answer not taken keeps its document there.
    QCOMPARE(entriesOf(unpackedDir.path()), (QStringList { tie.answerFileName, unpacked.fileName }));
    Solution stored = collected.cloneHeader(collectedDir.path());
    QVERIFY(stored.open());
    QVERIFY(stored.isEqual(collected));
}

// Renaming a link would bring the link itself over, still pointing into the other folder. Its
// content is copied instead, and the link stays where it was.
void TestSolution::mergeThatMovesCopiesADocumentThatIsALink()
{
    KVK_SKIP_WITHOUT_UNIX_FILES();
    QTemporaryDir collectedDir;
    QTemporaryDir unpackedDir;
    Case const linked = makeCase(1);
    QDir const there(unpackedDir.path());
    QVERIFY(writeFile(there.filePath(QStringLiteral("real.html")), "unpacked:real"));
    // The link leads to a file in its own folder, so its name does not leave the folder and the
    // answer is not passed over, as it is in mergeSkipsNamesLeavingFolders.
    QVERIFY(QFile::link(there.filePath(QStringLiteral("real.html")), there.filePath(linked.answerFileName)));
    Solution unpacked = makeSolution(unpackedDir.path(), { makeAnswer(linked, FinalVersion) });
    QVERIFY(unpacked.save());
    Solution collected = makeSolution(collectedDir.path(), {});

    QVERIFY(collected.merge(unpacked, DocumentTransfer::Move));

    QFileInfo const taken(QDir(collectedDir.path()).filePath(linked.answerFileName));
    QVERIFY(!taken.isSymLink());
    QCOMPARE(fileBytes(taken.filePath()), QByteArray("unpacked:real"));
    QVERIFY(QFileInfo(there.filePath(linked.answerFileName)).isSymLink());
}

void TestSolution::moveToMovesFileAndDocuments()
{
    QTemporaryDir from;
    QTemporaryDir to;
    Solution solution
        = writeSolution(from.path(), "answer", { makeAnswer(makeCase(1), 1), makeAnswer(makeCase(2), 2) });
    // Listed before the move and compared with the target afterwards, so a file lost or renamed on
    // the way is noticed.
    QStringList const files = entriesOf(from.path());
    QVERIFY(solution.moveTo(to.path()));
    QCOMPARE(solution.dirPath, to.path());
    QVERIFY(entriesOf(from.path()).isEmpty());
    QCOMPARE(entriesOf(to.path()), files);
    // open goes by dirPath, which the move has changed, so this reads the solution file in its new
    // place.
    QVERIFY(solution.open());
}

// The target folder is not created by the move. After the failure dirPath still names the old
// folder, so the solution goes on describing the files that are there.
void TestSolution::moveToFailsWithoutMovingWhenFolderMissing()
{
    QTemporaryDir from;
    Solution solution = writeSolution(from.path(), "answer", { makeAnswer(makeCase(1), 1) });
    QStringList const files = entriesOf(from.path());
    QString const missing = from.filePath(QStringLiteral("missing"));
    QVERIFY(!solution.moveTo(missing));
    QCOMPARE(solution.dirPath, from.path());
    QCOMPARE(entriesOf(from.path()), files);
}

void TestSolution::moveToRefusesNamesLeavingFolder()
{
    QTemporaryDir work;
    QDir root(work.path());
    QVERIFY(root.mkpath(QStringLiteral("from/user")));
    QVERIFY(root.mkpath(QStringLiteral("to/user")));
    // From from/user the bad name leads to this file; seen from to/user the same name would lead
    // into the folder "to". Both places are checked below.
    QString const outside = work.filePath(QStringLiteral("from/precious.html"));
    QVERIFY(writeFile(outside, "precious"));
    Answer hostile = makeAnswer(makeCase(1), 1);
    hostile.fileName = QStringLiteral("../precious.html");
    Solution solution = writeSolution(work.filePath(QStringLiteral("from/user")), "a", {});
    // The bad answer is added after the save, so it exists in memory only, and the solution file
    // on disk is an ordinary one without answers.
    solution.answers.append(hostile);
    // A move refuses the whole solution, where a merge would leave out the one answer: leaving a
    // document behind would split the solution between two folders.
    QVERIFY(!solution.moveTo(work.filePath(QStringLiteral("to/user"))));
    QCOMPARE(fileBytes(outside), QByteArray("precious"));
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("to"))), QStringList { QStringLiteral("user") });
    QVERIFY(entriesOf(work.filePath(QStringLiteral("to/user"))).isEmpty());
    QCOMPARE(entriesOf(work.filePath(QStringLiteral("from/user"))),
        QStringList { QStringLiteral("Раздел.kvsol") });
    QCOMPARE(solution.dirPath, work.filePath(QStringLiteral("from/user")));
}

// The obstacle is placed at the solution file, at the middle document and at the last one, so that
// the move can be stopped at different points, with other files possibly moved by then. The text
// in the column "how" is matched literally in the test.
void TestSolution::moveToMovesAllOrNothing_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("how");
    QString const second = QStringLiteral("Раздел Кейс2 Ответ.html");
    QString const last = QStringLiteral("Раздел Кейс3 Ответ.html");
    QTest::newRow("the solution file's name taken by a folder in the target")
        << QStringLiteral("Раздел.kvsol") << QStringLiteral("folder in the target");
    QTest::newRow("the second document's name taken by a folder in the target")
        << second << QStringLiteral("folder in the target");
    QTest::newRow("the last document's name taken by a folder in the target")
        << last << QStringLiteral("folder in the target");
    // A file in the target could be overwritten, unlike a folder, so this row shows that the move
    // declines to replace what is already there.
    QTest::newRow("the second document's name taken by a file in the target")
        << second << QStringLiteral("file in the target");
    QTest::newRow("the second document gone") << second << QStringLiteral("gone");
#ifdef Q_OS_WIN
    // Only Windows refuses to move a file because a program has it open; on Unix the rename would
    // succeed and the row would expect the wrong result.
    QTest::newRow("the second document held open by another program")
        << second << QStringLiteral("held open");
#endif
}

void TestSolution::moveToMovesAllOrNothing()
{
    QFETCH(QString, blocked);
    QFETCH(QString, how);
    QTemporaryDir from;
    QTemporaryDir to;
    Solution solution = writeSolution(from.path(), "answer",
        { makeAnswer(makeCase(1), 1), makeAnswer(makeCase(2), 2), makeAnswer(makeCase(3), 3) });
    if (how == QLatin1String("folder in the target"))
        QVERIFY(QDir(to.path()).mkdir(blocked));
    else if (how == QLatin1String("file in the target"))
        QVERIFY(writeFile(to.filePath(blocked), "theirs"));
    else if (how == QLatin1String("gone"))
        QVERIFY(QFile::remove(from.filePath(blocked)));
    // Qt opens a file sharing reading and writing but not deletion, as most programs do.
    QFile holder(from.filePath(blocked));
    if (how == QLatin1String("held open"))
        QVERIFY(holder.open(QIODevice::ReadOnly));
    // Both states are taken after the obstacle is in place, so the comparison covers only what the
    // move itself did.
    QStringList const sourceBefore = treeState(from.path());
    QStringList const targetBefore = treeState(to.path());
    QStringList const targetEntries = entriesOf(to.path());

    QVERIFY(!solution.moveTo(to.path()));
    holder.close();
    QCOMPARE(solution.dirPath, from.path());
    // Whatever had been moved before the obstacle was met must be back in its place, and the
    // target must hold just what it held before.
    QCOMPARE(treeState(from.path()), sourceBefore);
    QCOMPARE(treeState(to.path()), targetBefore);
    QCOMPARE(entriesOf(to.path()), targetEntries);
    QVERIFY(solution.open());
}

// The files of a folder come before those of its subfolders, and both go by name. They are created
// in the opposite order here, so the order of creation cannot pass for the right one.
void TestSolution::findAllWalksFoldersInNameOrder()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("Петров/Раздел")));
    QVERIFY(root.mkpath(QStringLiteral("Иванов/Раздел")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.kvsol")), solutionFile(QStringLiteral("корень b"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.kvsol")), solutionFile(QStringLiteral("корень a"))));
    // The content is a readable solution; the name, which does not end in ".kvsol", is what keeps
    // it out of the result.
    QVERIFY(
        writeFile(dir.filePath(QStringLiteral("a.kvsol.Xy12Zq")), solutionFile(QStringLiteral("временный"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("Петров/Раздел/r.kvsol")), solutionFile(QStringLiteral("Петров"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("Иванов/Раздел/r.kvsol")), solutionFile(QStringLiteral("Иванов"))));
    // The name fits but the user name is empty, so the file does not open and is left out without
    // ending the search.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Иванов/empty.kvsol")), solutionFile(QString())));

    QString const relativeStart = QDir::current().relativeFilePath(dir.path());
    QList<Solution> const solutions = Solution::findAll(relativeStart);
    QStringList users;
    for (Solution const& solution : solutions)
        users << solution.userName;
    QCOMPARE(users,
        (QStringList { QStringLiteral("корень a"), QStringLiteral("корень b"), QStringLiteral("Иванов"),
            QStringLiteral("Петров") }));
    // A solution lying directly in the start folder gets the path as the caller gave it, here a
    // relative one, while one found deeper gets an absolute path. Code that compares the two has
    // to allow for that.
    QCOMPARE(solutions.at(0).dirPath, relativeStart);
    QCOMPARE(solutions.at(0).fileName, QStringLiteral("a.kvsol"));
    QCOMPARE(solutions.at(2).dirPath, dir.filePath(QStringLiteral("Иванов/Раздел")));
    // Starting from a file instead of a folder gives an empty list, even though that file is
    // itself a solution.
    QVERIFY(Solution::findAll(dir.filePath(QStringLiteral("a.kvsol"))).isEmpty());
}

void TestSolution::findAllSkipsSolutionsReachedThroughLinksLeadingOut()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("shared/Иванов")));
    QVERIFY(root.mkpath(QStringLiteral("private/Раздел")));
    // Both solutions outside the shared folder are complete and readable, so if the search
    // followed a link to them they would appear in the result.
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("private/own.kvsol")), solutionFile(QStringLiteral("чужой файл"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("private/Раздел/r.kvsol")), solutionFile(QStringLiteral("чужая папка"))));
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("shared/Иванов/r.kvsol")), solutionFile(QStringLiteral("Иванов"))));
    // One link stands for a solution file and the other for a folder holding one, as the search
    // meets the two in different steps: when it lists files and when it goes down into folders.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("private/own.kvsol")),
        dir.filePath(QStringLiteral("shared/Иванов/link.kvsol"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("private/Раздел")),
        dir.filePath(QStringLiteral("shared/Иванов/Раздел"))));

    QList<Solution> const solutions = Solution::findAll(dir.filePath(QStringLiteral("shared")));
    QCOMPARE(solutions.size(), 1);
    QCOMPARE(solutions.first().userName, QStringLiteral("Иванов"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSolution)
#include "tst_solution.moc"
