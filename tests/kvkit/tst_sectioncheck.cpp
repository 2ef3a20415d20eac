/*
 * Tests the checker that reports what is wrong with a section file or with a folder of sections.
 * Each test starts from writeSection, whose result has no problems, brings in one fault, and
 * compares the reported file and message. The messages are compared as text because users read
 * them, so a change of wording in the checker has to be made here too. Faults lie in a file's
 * content, in ids used twice, or in documents whose names collide with each other or with files
 * made later from the section.
 */
#include "sectioncheck.h"

#include "section.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestSectionCheck : public QObject {
    Q_OBJECT

private slots:
    void soundSectionHasNoProblems();
    void problemsNameTheirFile_data();
    void problemsNameTheirFile();
    void sectionIdsAreUniqueAcrossTheFolder();
    void eachDocumentHasANameOfItsOwn_data();
    void eachDocumentHasANameOfItsOwn();
};

namespace {

// The paragraph text matters: a document with markup but no visible text is reported as empty.
QByteArray const document = "<html><body><p>Текст</p></body></html>";
// Sixteen bytes with no image data are enough for the checker to accept the picture, as
// soundSectionHasNoProblems shows. Its check therefore stops at recognising the format.
QByteArray const png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// A section "B.kvs" in `folder` with one case whose documents and picture are written.
Section writeSection(QString const& folder)
{
    // The base name "B" matters later, where a document's name is compared with names derived from
    // the section file's.
    Section section = Section::createSection(folder + QStringLiteral("/B.kvs"));
    section.name = QStringLiteral("Раздел");
    Case c = Case::createCase();
    c.name = QStringLiteral("Кейс");
    c.questionFileName = QStringLiteral("q.html");
    c.answerFileName = QStringLiteral("a.html");
    c.questionImage.fileName = QStringLiteral("p.png");
    section.cases.append(c);
    writeFile(folder + QStringLiteral("/q.html"), document);
    writeFile(folder + QStringLiteral("/a.html"), document);
    writeFile(folder + QStringLiteral("/p.png"), png);
    section.save();
    return section;
}

} // namespace

void TestSectionCheck::soundSectionHasNoProblems()
{
    QTemporaryDir dir;
    Section const section = writeSection(dir.path());

    // The baseline for the other tests: as the untouched section gives no problems, whatever they
    // find comes from the fault they add.
    QVERIFY(checkSection(section.filePath).isEmpty());
    QVERIFY(checkSectionFolder(dir.path()).isEmpty());
}

void TestSectionCheck::problemsNameTheirFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("a section file cut short is told by line and column")
        << "cut"
        << "B.kvs" << QStringLiteral("ошибка JSON (строка 2, столбец 16): строка не закрыта");
    QTest::newRow("a section file whose top level is an array")
        << "array"
        << "B.kvs" << QStringLiteral("в файле не объект JSON");
    QTest::newRow("a picture of another format")
        << "picture"
        << "p.png" << QStringLiteral("кейс 1: рисунок к вопросу не распознаётся как PNG, JPEG, GIF или BMP");
    // The file for this row has text in its title but only a space in its body. A title is not
    // seen in the document, so it doesn't count as content.
    QTest::newRow("a document of markup only")
        << "empty"
        << "a.html" << QStringLiteral("кейс 1: документ ответа наставника пуст");
    QTest::newRow("a document of no bytes") << "no bytes"
                                            << "q.html" << QStringLiteral("кейс 1: документ вопроса пуст");
    QTest::newRow("a document larger than any case document")
        << "huge"
        << "q.html"
        << QStringLiteral("кейс 1: документ вопроса не читается: файл слишком большой (больше 16 МБ)");
    // The second case is an exact copy of the first and so shares its documents too, yet only the
    // repeated id is reported, under the section file.
    QTest::newRow("two cases with one id")
        << "same case id"
        << "B.kvs" << QStringLiteral("кейс 2: тот же идентификатор, что у кейса 1");
}

void TestSectionCheck::problemsNameTheirFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QTemporaryDir dir;
    Section section = writeSection(dir.path());
    if (fault == QLatin1String("cut")) {
        writeFile(section.filePath, "{\n  \"name\": \"Разд");
    } else if (fault == QLatin1String("array")) {
        writeFile(section.filePath, "[]");
    } else if (fault == QLatin1String("picture")) {
        writeFile(dir.filePath(QStringLiteral("p.png")), "\x00\x00\x01\x00 an icon");
    } else if (fault == QLatin1String("empty")) {
        writeFile(dir.filePath(QStringLiteral("a.html")),
            "<html><head><title>Заголовок</title></head><body> </body></html>");
    } else if (fault == QLatin1String("no bytes")) {
        writeFile(dir.filePath(QStringLiteral("q.html")), QByteArray());
    } else if (fault == QLatin1String("huge")) {
        // The sound document is followed by 16777216 spaces, so the file is over 16 MB by the
        // length of the document. It has visible text, which leaves size as the only fault.
        writeFile(dir.filePath(QStringLiteral("q.html")), document + QByteArray(16 * 1024 * 1024, ' '));
    } else if (fault == QLatin1String("same case id")) {
        section.cases.append(section.cases.first());
        QVERIFY(section.save());
    }

    QList<SectionProblem> const problems = checkSection(section.filePath);

    // Exactly one problem is expected, so a fault that also sets off an unrelated message fails
    // the test.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first().filePath, QDir(dir.path()).absoluteFilePath(file));
    QCOMPARE(problems.first().text, text);
}

void TestSectionCheck::sectionIdsAreUniqueAcrossTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("one"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("two"))));
    Section const first = writeSection(dir.filePath(QStringLiteral("one")));
    // saveAs keeps the section's id and copies its documents, so the two folders differ in nothing
    // but their place, and the repeated id is the only problem.
    Section const second = first.saveAs(dir.filePath(QStringLiteral("two/B.kvs")));
    QVERIFY(second.isValid());

    QList<SectionProblem> const problems = checkSectionFolder(dir.path());

    QCOMPARE(problems.size(), 1);
    // The section met later in name order is blamed, "two" after "one", and its message points to
    // the earlier one.
    QCOMPARE(problems.first().filePath, second.filePath);
    QString const text = problems.first().text;
    // Only the start and the end of the message are fixed; the wording between them may change
    // freely. The path is shown with the system's own separators.
    QVERIFY2(text.startsWith(QStringLiteral("идентификатор раздела %1 уже есть у раздела в файле %2; ")
                                 .arg(first.id.toString(), QDir::toNativeSeparators(first.filePath))),
        qPrintable(text));
    // The way to mend it, too.
    QVERIFY2(
        text.endsWith(QStringLiteral("редактор предложит дать ему новый идентификатор")), qPrintable(text));
}

void TestSectionCheck::eachDocumentHasANameOfItsOwn_data()
{
    // The second case's documents (written, so that only their names are at fault), the total
    // document's name, the section file's name, and every problem expected.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("sectionFile");
    QTest::addColumn<QStringList>("texts");
    // The three endings differ because the damage differs: text lost when the editor saves,
    // answers lost when learners write theirs, or a solution file overwritten.
    QString const editorLoses = QStringLiteral(
        "; при сохранении в редакторе один текст затрёт другой — дайте каждому документу своё имя");
    QString const learnersLose
        = QStringLiteral("; в него запишутся оба ответа наставника, а в папке решения ученика — оба его "
                         "ответа, и один затрёт другой — дайте каждому кейсу свой документ ответа");
    QString const overSolution
        = QStringLiteral(" назван так же, как файл решения этого раздела; ответ ученика на этот кейс "
                         "запишется поверх файла решения — дайте документу другое имя");
    QTest::newRow("two cases with documents of their own are sound")
        << "q2.html"
        << "a2.html" << QString() << "B.kvs" << QStringList();
    // Sharing an answer document gets the learners' ending, while the other shared pairs below get
    // the editor's.
    QTest::newRow("two cases that share one answer document")
        << "q2.html"
        << "a.html" << QString() << "B.kvs"
        << QStringList { QStringLiteral(
                             "кейс 2: документ ответа наставника «a.html» — тот же файл, что у кейса 1")
               + learnersLose };
    // Names are compared without regard to case, so "Q.HTML" and "q.html" collide even on a file
    // system that keeps them as two files.
    QTest::newRow("two cases that share one question document in two letter cases")
        << "Q.HTML"
        << "a2.html" << QString() << "B.kvs"
        << QStringList { QStringLiteral(
                             "кейс 2: документ вопроса «Q.HTML» — тот же файл, что документ вопроса кейса 1")
               + editorLoses };
    // "./a.html" is recognised as a.html, but the message quotes the name as it is written in the
    // section.
    QTest::newRow("a question document that is another case's answer document")
        << "./a.html"
        << "a2.html" << QString() << "B.kvs"
        << QStringList { QStringLiteral("кейс 2: документ вопроса «./a.html» — тот же файл, что документ "
                                        "ответа наставника кейса 1")
               + editorLoses };
    QTest::newRow("a case whose question and answer are one document")
        << "c.html"
        << "c.html" << QString() << "B.kvs"
        << QStringList { QStringLiteral("кейс 2: документ ответа наставника «c.html» — тот же файл, что "
                                        "документ вопроса этого кейса")
               + editorLoses };
    QTest::newRow("a total document that is a case's document")
        << "q2.html"
        << "a2.html"
        << "q2.html"
        << "B.kvs"
        << QStringList {
               QStringLiteral(
                   "раздел: итоговый документ «q2.html» — тот же файл, что документ вопроса кейса 2")
               + editorLoses
           };
    // For "B.kvs" the solution file is "B.kvsol", and "b.KVSOL" matches it, again without regard
    // to case.
    QTest::newRow("an answer document named like the solution file")
        << "q2.html"
        << "b.KVSOL" << QString() << "B.kvs"
        << QStringList { QStringLiteral("кейс 2: документ ответа наставника «b.KVSOL»") + overSolution };
    // "B.v2.kvs" also gives "B.kvsol", since the base ends at the first dot. Taking it up to the
    // last dot would give "B.v2.kvsol" and miss this clash.
    QTest::newRow("a section file with two dots, whose solution file takes the name up to the first")
        << "q2.html"
        << "B.kvsol" << QString() << "B.v2.kvs"
        << QStringList { QStringLiteral("кейс 2: документ ответа наставника «B.kvsol»") + overSolution };
    QTest::newRow("an answer document named like the mentor's feedback file")
        << "q2.html"
        << "b.kvfb" << QString() << "B.v2.kvs"
        << QStringList { QStringLiteral("кейс 2: документ ответа наставника «b.kvfb» назван так же, как файл "
                                        "отзыва наставника этого раздела; отзывы ученикам по этому разделу "
                                        "не будут отправлены — дайте документу другое имя") };
    // The whole name has to match, not just its beginning, so "B.kvsol.html" is allowed.
    QTest::newRow("an answer document named only like the start of the solution file is sound")
        << "q2.html"
        << "B.kvsol.html" << QString() << "B.kvs" << QStringList();
}

void TestSectionCheck::eachDocumentHasANameOfItsOwn()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, total);
    QFETCH(QString, sectionFile);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    Section section = writeSection(dir.path());
    // writeSection has already saved B.kvs. It is removed so that a row with another section file
    // name leaves only one section file in the folder.
    QVERIFY(QFile::remove(section.filePath));
    section.filePath = dir.filePath(sectionFile);
    Case second = Case::createCase();
    second.name = QStringLiteral("Второй");
    second.questionFileName = question;
    second.answerFileName = answer;
    section.cases.append(second);
    section.totalFileName = total;
    // Existing files are left alone, so a name shared with the first case keeps that case's
    // document. Writing the missing ones keeps reports of absent files out of the result.
    for (QString const& name : { question, answer })
        if (!QFileInfo::exists(dir.filePath(name)))
            QVERIFY(writeFile(dir.filePath(name), document));
    QVERIFY(section.save());

    QList<SectionProblem> const problems = checkSection(section.filePath);

    QStringList found;
    for (SectionProblem const& problem : problems) {
        // A name clash is a fault of the section that gives the names, so it is reported under the
        // section file and not under the document.
        QCOMPARE(problem.filePath, section.filePath);
        found.append(problem.text);
    }
    // Compares the full list, so an extra, missing or reordered message fails; for the sound rows
    // it must be empty.
    QCOMPARE(found, texts);
}

// Unlike the section tests, this one starts a GUI application when Qt's GUI modules are linked in.
QTEST_MAIN(TestSectionCheck)
#include "tst_sectioncheck.moc"
