/*
 * Checks the counting of words at two levels. A table of texts goes straight to countWords(), and
 * two further tests read the label of a question page, once while an answer is typed and deleted
 * and once for an answer stored beforehand. Both page tests build a section with one case in a
 * LearnerFolder and hand it to the page with setCase().
 */
#include "questionpage.h"
#include "wordcount.h"

#include "fixtures.h"
#include "solution.h"
#include "typetext.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

class TestWordCount : public QObject {
    Q_OBJECT

private slots:
    void countsWords_data();
    void countsWords();
    void pageCountsWhatIsTyped();
    void pageCountsAnEnteredAnswer();
};

void TestWordCount::countsWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("an empty text") << QString() << 0;
    QTest::newRow("spaces, tabs and line breaks only") << QStringLiteral("  \t \n\n  ") << 0;
    QTest::newRow("one word") << QStringLiteral("Ответ") << 1;
    // The tab and the no-break space separate words too: Я, бы, поговорил, с, ним.
    QTest::newRow("words between spaces of any width")
        << QStringLiteral("  Я   бы\tпоговорил\u00a0с ним  ") << 5;
    QTest::newRow("hyphenated words count once") << QStringLiteral("кто-то из 7-го класса по-моему") << 5;
    // Ученик, не, враг, а, союзник: neither the long dash nor the lone hyphen adds to the five.
    QTest::newRow("a dash between words is no word") << QStringLiteral("Ученик — не враг - а союзник") << 5;
    // "3,14" and "2.5" count once each; split at the comma and the point, the text would give 9.
    QTest::newRow("numbers are words, with their decimal point or comma")
        << QStringLiteral("В 2023 году 3,14 и 2.5 балла") << 7;
    // No space stands between the first three words, so the punctuation alone has to part them.
    QTest::newRow("punctuation splits but makes no word") << QStringLiteral("Да!Нет?(может быть)...") << 4;
    // Covers both the straight and the typographic apostrophe.
    QTest::newRow("an apostrophe inside a word keeps it one") << QStringLiteral("д'Артаньян и O’Brien") << 3;
    QTest::newRow("several lines and paragraphs")
        << QStringLiteral("Первое предложение.\nВторое\n\n  третье  \u2029четвёртое") << 5;
    QTest::newRow("a hyphen at the edge of a word is no joint") << QStringLiteral("-раз два- -") << 2;
}

void TestWordCount::countsWords()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(countWords(text), words);
}

void TestWordCount::pageCountsWhatIsTyped()
{
    LearnerFolder work;
    SectionFixture fixture(work.filePath(QStringLiteral("sections/first")), QStringLiteral("Первый"));
    Case const c = fixture.addCase(QStringLiteral("Урок"));
    QuestionPage page;
    QVERIFY(page.setCase(fixture.section, c));
    auto* label = page.findChild<QLabel*>(QStringLiteral("wordCountLabel"));
    auto* edit = page.findChild<QTextEdit*>(QStringLiteral("answerEdit"));
    QVERIFY(label != nullptr && edit != nullptr);
    QCOMPARE(label->text(), QStringLiteral("Слов: 0"));

    typeText(edit, QStringLiteral("Я бы по-доброму"));
    QCOMPARE(label->text(), QStringLiteral("Слов: 3"));
    // Without the new paragraph the next word would run on from "по-доброму" and the count would
    // stay at 3.
    QTest::keyClick(edit, Qt::Key_Return);
    typeText(edit, QStringLiteral("поговорил"));
    QCOMPARE(label->text(), QStringLiteral("Слов: 4"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(label->text(), QStringLiteral("Слов: 0"));
}

void TestWordCount::pageCountsAnEnteredAnswer()
{
    LearnerFolder work;
    SectionFixture fixture(work.filePath(QStringLiteral("sections/first")), QStringLiteral("Первый"));
    Case const c = fixture.addCase(QStringLiteral("Урок"));
    // Stored before setCase(), so the page meets the case with its final answer already there.
    QVERIFY(storeLocalAnswer(
        fixture.section, c, htmlDocument(QStringLiteral("Вызову родителей в школу")), FinalVersion));
    QuestionPage page;
    QVERIFY(page.setCase(fixture.section, c));
    QVERIFY(page.isAnswered());
    auto* label = page.findChild<QLabel*>(QStringLiteral("wordCountLabel"));
    QVERIFY(label != nullptr);
    // The page itself is never shown, so isVisible() would be false here; isHidden() tells whether
    // the label was hidden on purpose.
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Слов: 4"));
}

QTEST_MAIN(TestWordCount)
#include "tst_wordcount.moc"
