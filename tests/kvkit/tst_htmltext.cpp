/*
 * Checks how HTML is reduced to the text a reader would see, by running one exact comparison for
 * each named row of a data table. A separate test covers decoding bytes that state no encoding and
 * telling a page with visible content from a blank one.
 */
#include "htmltext.h"

#include <QTest>

class TestHtmlText : public QObject {
    Q_OBJECT

private slots:
    void plainTextIsWhatAReaderSees_data();
    void plainTextIsWhatAReaderSees();
    void textWithoutBomOrCharsetIsUtf8();
};

void TestHtmlText::plainTextIsWhatAReaderSees_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("paragraphs become lines")
        << QStringLiteral("<p>Один</p><p>Два</p>") << QStringLiteral("Один\nДва");
    QTest::newRow("list items keep a bullet")
        << QStringLiteral("<ul><li>Один</li><li>Два</li></ul>") << QStringLiteral("• Один\n• Два");
    QTest::newRow("a line break inside a paragraph")
        << QStringLiteral("<p>Один<br/>Два</p>") << QStringLiteral("Один\nДва");
    // References are decoded once and the result is not parsed as markup again. Decimal 1071 gives
    // Я and hexadecimal 44f gives я, so both number forms are covered.
    QTest::newRow("escaped markup typed by the learner stays text") << QStringLiteral(
        "<p>&lt;b&gt;x&lt;/b&gt; &amp; &#1071;&#x44f;</p>") << QStringLiteral("<b>x</b> & Яя");
    QTest::newRow("head, style, script and comments are left out") << QStringLiteral(
        "<html><head><title>T</title><style>p{}</style></head><body><!-- c --><script>run()</script>"
        "<p>Видно</p></body></html>") << QStringLiteral("Видно");
    QTest::newRow("runs of white space are one space")
        << QStringLiteral("<p>  a \n\t b  </p>") << QStringLiteral("a b");
    QTest::newRow("an unknown reference is kept as it is")
        << QStringLiteral("a &bogus; b") << QStringLiteral("a &bogus; b");
    // The unfinished tag adds neither its own characters nor a trailing line break, so the result
    // is just the first paragraph.
    QTest::newRow("a tag cut short ends the text")
        << QStringLiteral("<p>a</p><p class=") << QStringLiteral("a");
}

void TestHtmlText::plainTextIsWhatAReaderSees()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(plainTextOfHtml(html), text);
}

void TestHtmlText::textWithoutBomOrCharsetIsUtf8()
{
    QCOMPARE(decodeHtml(QStringLiteral("<p>Привет</p>").toUtf8()), QStringLiteral("<p>Привет</p>"));
    // A picture counts as content even with no text around it, while a paragraph holding only a
    // space does not.
    QCOMPARE(htmlShowsSomething(QStringLiteral("<p><img src=\"x.png\"></p>")), true);
    QCOMPARE(htmlShowsSomething(QStringLiteral("<html><body><p> </p></body></html>")), false);
}

QTEST_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
