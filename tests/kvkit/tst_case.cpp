/*
 * Pins down how cases and their pictures turn into JSON and back, and the small rules around them:
 * alignment names, equality, fresh ids, completeness and document file names. Reading is lenient:
 * a bad value falls back to its default without spoiling its neighbours. Writing is stricter,
 * since a picture without a file name is left out. The tests share no state and may run in any
 * order; most JSON input goes through parse, and the lenient case test reads and then writes, so
 * it judges the reading by what comes out again.
 */
#include "case.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that isn't valid JSON gives an empty object instead of an error, so a typo in a test's
// input looks the same as {}.
QJsonObject parse(char const* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestCase : public QObject {
    Q_OBJECT

private slots:
    void alignmentNamesFollowTheTables();
    void imageReadsLeniently_data();
    void imageReadsLeniently();
    void imageRoundTripsThroughJson();
    void imageWithUnnamedAlignmentIsWrittenEmpty();
    void imageEqualityComparesAllFields();
    void createCaseHasFreshId();
    void missingDataNeedsBothDocuments_data();
    void missingDataNeedsBothDocuments();
    void caseReadsEveryField();
    void caseReadsLeniently_data();
    void caseReadsLeniently();
    void caseWritesPicturesOnlyWithFileName();
    void documentNamesFollowPrefix();
};

void TestCase::alignmentNamesFollowTheTables()
{
    QCOMPARE(horAlignName(Left), QStringLiteral("Left"));
    QCOMPARE(horAlignName(Center), QStringLiteral("Center"));
    QCOMPARE(horAlignName(Right), QStringLiteral("Right"));
    // A number beyond the table gives an empty name, as does the negative one below; neither may
    // index past the ends.
    QCOMPARE(horAlignName(3), QString());
    QCOMPARE(vertAlignName(Top), QStringLiteral("Top"));
    QCOMPARE(vertAlignName(Bottom), QStringLiteral("Bottom"));
    QCOMPARE(vertAlignName(-1), QString());
    QCOMPARE(horAlignFromName(QStringLiteral("Right")), Right);
    // Bottom is a name only in the vertical table, so the horizontal lookup falls back to Left.
    // Lookups also respect case, which is why "bottom" further down gives Top.
    QCOMPARE(horAlignFromName(QStringLiteral("Bottom")), Left);
    QCOMPARE(vertAlignFromName(QStringLiteral("Bottom")), Bottom);
    QCOMPARE(vertAlignFromName(QStringLiteral("bottom")), Top);
}

void TestCase::imageReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("horAlign");
    QTest::addColumn<int>("vertAlign");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("every key set") << QByteArray(
        R"({"fileName": "a.png", "horAlign": "Right", "vertAlign": "Bottom", "width": 120, "height": 80})")
                                   << QStringLiteral("a.png") << int(Right) << int(Bottom) << 120 << 80;
    QTest::newRow("empty object gives the default picture")
        << QByteArray("{}") << QString() << int(Left) << int(Top) << 0 << 0;
    // The unknown name costs only its own field: Bottom beside it is still read.
    QTest::newRow("lower-case alignment reads as Left")
        << QByteArray(R"({"horAlign": "center", "vertAlign": "Bottom"})") << QString() << int(Left)
        << int(Bottom) << 0 << 0;
    // Alignments are stored by name, so a number is not taken as an enumerator's value.
    QTest::newRow("alignment as a number reads as the default")
        << QByteArray(R"({"horAlign": 2, "vertAlign": 1})") << QString() << int(Left) << int(Top) << 0 << 0;
    // A width of 120.5 is neither rounded nor cut to 120; it becomes 0, while the whole number 120
    // beside it is kept.
    QTest::newRow("fractional width reads as zero")
        << QByteArray(R"({"width": 120.5, "height": 120})") << QString() << int(Left) << int(Top) << 0 << 120;
    QTest::newRow("sizes as strings read as zero")
        << QByteArray(R"({"width": "120", "height": true})") << QString() << int(Left) << int(Top) << 0 << 0;
    // Both values lie outside the range of int, whose lower end is -2147483648, and become 0
    // instead of being clamped or wrapped.
    QTest::newRow("enormous sizes read as zero") << QByteArray(R"({"width": 1e300, "height": -3000000000})")
                                                 << QString() << int(Left) << int(Top) << 0 << 0;
    // No sign check happens on reading, so code that uses the sizes has to expect negative ones.
    // The smallest int is spelled as a subtraction because 2147483648 itself doesn't fit in an
    // int.
    QTest::newRow("negative sizes are kept as written")
        << QByteArray(R"({"width": -5, "height": -2147483648})") << QString() << int(Left) << int(Top) << -5
        << int(-2147483647 - 1);
    // The raw string holds the escape as plain characters, so the JSON text passes through parse's
    // C string uncut. The expected name does contain a real NUL, so its length of 7 is given
    // explicitly; without it the name would end after "a".
    QTest::newRow("file name with a NUL character")
        << QByteArray(R"({"fileName": "a\u0000b.png"})") << QString::fromUtf16(u"a\0b.png", 7) << int(Left)
        << int(Top) << 0 << 0;
}

void TestCase::imageReadsLeniently()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, fileName);
    QFETCH(int, horAlign);
    QFETCH(int, vertAlign);
    QFETCH(int, width);
    QFETCH(int, height);
    CaseImage const image = CaseImage::fromJson(parse(json.constData()));
    QCOMPARE(image.fileName, fileName);
    QCOMPARE(int(image.horAlign), horAlign);
    QCOMPARE(int(image.vertAlign), vertAlign);
    QCOMPARE(image.width, width);
    QCOMPARE(image.height, height);
}

void TestCase::imageRoundTripsThroughJson()
{
    CaseImage image;
    image.fileName = QStringLiteral("рисунок.png");
    image.horAlign = Center;
    image.vertAlign = Bottom;
    image.width = 400;
    image.height = 300;
    QJsonObject const json = image.toJson();
    // Objects are compared whole, so a missing or an extra key fails as well as a wrong value; the
    // order of keys doesn't matter.
    QCOMPARE(json, parse(R"({"fileName": "рисунок.png", "horAlign": "Center", "vertAlign": "Bottom",
                             "width": 400, "height": 300})"));
    QVERIFY(CaseImage::fromJson(json) == image);
}

void TestCase::imageWithUnnamedAlignmentIsWrittenEmpty()
{
    CaseImage image;
    image.fileName = QStringLiteral("a.png");
    // Values with no entry in the name tables, used to see what is written for them.
    image.horAlign = static_cast<HorAlign>(7);
    image.vertAlign = static_cast<VertAlign>(5);
    QJsonObject const json = image.toJson();
    // The fallback "missing" tells a key written with an empty string from a key that is absent or
    // not a string.
    QCOMPARE(json.value(QStringLiteral("horAlign")).toString(QStringLiteral("missing")), QString());
    QCOMPARE(json.value(QStringLiteral("vertAlign")).toString(QStringLiteral("missing")), QString());
    // An empty name matches no alignment, so 7 and 5 don't survive the round trip and come back as
    // the defaults.
    CaseImage const reread = CaseImage::fromJson(json);
    QCOMPARE(reread.horAlign, Left);
    QCOMPARE(reread.vertAlign, Top);
}

void TestCase::imageEqualityComparesAllFields()
{
    CaseImage base;
    base.fileName = QStringLiteral("a.png");
    base.width = 10;
    base.height = 20;
    QVERIFY(base == base);
    // Applies one change to a copy of base and asks both operators, so == and != can't disagree
    // unnoticed. Each change below must move its field away from the value in base, or the check
    // fails.
    auto differs = [&base](auto change) {
        CaseImage other = base;
        change(other);
        return !(other == base) && other != base;
    };
    // File names are compared with case, so "A.png" and "a.png" are different pictures.
    QVERIFY(differs([](CaseImage& i) { i.fileName = QStringLiteral("A.png"); }));
    QVERIFY(differs([](CaseImage& i) { i.horAlign = Right; }));
    QVERIFY(differs([](CaseImage& i) { i.vertAlign = Bottom; }));
    QVERIFY(differs([](CaseImage& i) { i.width = 11; }));
    QVERIFY(differs([](CaseImage& i) { i.height = 21; }));
}

void TestCase::createCaseHasFreshId()
{
    Case const a = Case::createCase();
    Case const b = Case::createCase();
    QVERIFY(!a.id.isNull());
    QVERIFY(a.id != b.id);
    QVERIFY(a.name.isEmpty() && a.questionFileName.isEmpty() && a.answerFileName.isEmpty());
    QVERIFY(a.questionImage == CaseImage() && a.answerImage == CaseImage());
    // A default-constructed case has the null id; only createCase hands out a new one.
    QVERIFY(Case().id.isNull());
}

void TestCase::missingDataNeedsBothDocuments_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("missing");
    QTest::newRow("no documents") << QString() << QString() << true;
    QTest::newRow("only the question") << QStringLiteral("q.html") << QString() << true;
    QTest::newRow("only the answer") << QString() << QStringLiteral("a.html") << true;
    // Name, id and pictures are all unset here, yet nothing counts as missing: only the two
    // document names decide.
    QTest::newRow("both documents without name or pictures")
        << QStringLiteral("q.html") << QStringLiteral("a.html") << false;
}

void TestCase::missingDataNeedsBothDocuments()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, missing);
    Case c;
    c.questionFileName = question;
    c.answerFileName = answer;
    QCOMPARE(c.missingData(), missing);
}

void TestCase::caseReadsEveryField()
{
    // Question and answer get different values throughout, so mixing up the two sides when reading
    // would show.
    Case const c = Case::fromJson(parse(R"({
        "id": "{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}",
        "name": "Первый кейс",
        "questionFileName": "Р Кейс1 Вопрос.html",
        "answerFileName": "Р Кейс1 Ответ.html",
        "questionImage": {"fileName": "q.png", "horAlign": "Right", "vertAlign": "Top", "width": 10, "height": 20},
        "answerImage": {"fileName": "a.png", "horAlign": "Left", "vertAlign": "Bottom", "width": 30, "height": 40}
    })"));
    QCOMPARE(c.id, QUuid(QStringLiteral("{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}")));
    QCOMPARE(c.name, QStringLiteral("Первый кейс"));
    QCOMPARE(c.questionFileName, QStringLiteral("Р Кейс1 Вопрос.html"));
    QCOMPARE(c.answerFileName, QStringLiteral("Р Кейс1 Ответ.html"));
    QCOMPARE(c.questionImage.fileName, QStringLiteral("q.png"));
    QCOMPARE(c.questionImage.horAlign, Right);
    QCOMPARE(c.answerImage.vertAlign, Bottom);
    QCOMPARE(c.answerImage.height, 40);

    QJsonObject const written = c.toJson();
    // QJsonObject returns its keys sorted, so this list has to stay in alphabetical order. Both
    // picture keys appear because both pictures have file names.
    QCOMPARE(written.keys(),
        (QStringList { QStringLiteral("answerFileName"), QStringLiteral("answerImage"), QStringLiteral("id"),
            QStringLiteral("name"), QStringLiteral("questionFileName"), QStringLiteral("questionImage") }));
    QCOMPARE(written.value(QStringLiteral("id")).toString(),
        QStringLiteral("{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}"));
    QVERIFY(CaseImage::fromJson(written.value(QStringLiteral("answerImage")).toObject()) == c.answerImage);
}

void TestCase::caseReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("writtenId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writesQuestionImage");
    // The null id has a printed form of its own, so these rows also prove that the id key is
    // written even when no valid id was read.
    QString const nullId = QUuid().toString();
    QTest::newRow("an id that is no UUID reads as the null id")
        << QByteArray(R"({"id": "case-1", "name": "К"})") << nullId << QStringLiteral("К") << false;
    QTest::newRow("an id of the wrong type reads as the null id")
        << QByteArray(R"({"id": 12, "name": ["К"]})") << nullId << QString() << false;
    // QUuid accepts either case but prints lower case, so an id can change its spelling after one
    // read and write while remaining the same id.
    QTest::newRow("an upper-case id is written in lower case")
        << QByteArray(R"({"id": "{0F6B1C52-3A4D-4E8F-9A1B-2C3D4E5F6A7B}"})")
        << QStringLiteral("{0f6b1c52-3a4d-4e8f-9a1b-2c3d4e5f6a7b}") << QString() << false;
    // The string is not taken as a file name. The picture stays empty and is therefore not written
    // back.
    QTest::newRow("a question picture that is no object gives no picture")
        << QByteArray(R"({"questionImage": "q.png"})") << nullId << QString() << false;
    QTest::newRow("a question picture with a file name is kept")
        << QByteArray(R"({"questionImage": {"fileName": "q.png"}})") << nullId << QString() << true;
}

void TestCase::caseReadsLeniently()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, writtenId);
    QFETCH(QString, name);
    QFETCH(bool, writesQuestionImage);
    QJsonObject const written = Case::fromJson(parse(json.constData())).toJson();
    QCOMPARE(written.value(QStringLiteral("id")).toString(), writtenId);
    QCOMPARE(written.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(written.contains(QStringLiteral("questionImage")), writesQuestionImage);
    // No row supplies an answer picture, so none may appear in the output.
    QVERIFY(!written.contains(QStringLiteral("answerImage")));
}

void TestCase::caseWritesPicturesOnlyWithFileName()
{
    Case c = Case::createCase();
    // Size and alignment alone don't make a picture: without a file name the key is dropped, and
    // these settings would be lost on saving.
    c.answerImage.width = 300;
    c.answerImage.horAlign = Right;
    QVERIFY(!c.toJson().contains(QStringLiteral("answerImage")));
    // Setting the name is enough to bring the picture back, with the width of 300 that was held in
    // memory all along.
    c.answerImage.fileName = QStringLiteral("a.png");
    QCOMPARE(
        c.toJson().value(QStringLiteral("answerImage")).toObject().value(QStringLiteral("width")).toInt(),
        300);
}

void TestCase::documentNamesFollowPrefix()
{
    // The ending, with its leading space, is joined to the prefix as it is.
    QCOMPARE(Case::makeQuestionFileName(QStringLiteral("Раздел Кейс3")),
        QStringLiteral("Раздел Кейс3 Вопрос.html"));
    QCOMPARE(
        Case::makeAnswerFileName(QStringLiteral("Раздел Кейс3")), QStringLiteral("Раздел Кейс3 Ответ.html"));
    // An empty prefix is neither refused nor trimmed: the name then starts with the space.
    QCOMPARE(Case::makeQuestionFileName(QString()), QStringLiteral(" Вопрос.html"));
    QCOMPARE(Case::makeAnswerFileName(QString()), QStringLiteral(" Ответ.html"));
}

// Only core types are used here, so the tests run without a GUI application and need no display.
QTEST_GUILESS_MAIN(TestCase)
#include "tst_case.moc"
