/*
 * Checks sanitizedHtml() against a table of input documents and the exact markup that should
 * remain of each. The _data slot fills the table, and QTest runs the slot of the same name once
 * per row. The rows cover formatting that is kept or rewritten, content that is dropped, and
 * broken markup that has to come out well formed.
 */
#include "safehtml.h"

#include <QTest>

class TestSafeHtml : public QObject {
    Q_OBJECT

private slots:
    void documentsKeepTheirFormattingAndNothingElse_data();
    void documentsKeepTheirFormattingAndNothingElse();
};

void TestSafeHtml::documentsKeepTheirFormattingAndNothingElse_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a numbered list stays a list")
        << QStringLiteral("<ol type=\"1\"><li>один</li><li>два</li></ol>")
        << QStringLiteral("<ol><li>один</li><li>два</li></ol>");
    // The span itself disappears: its italic style turns into an i element, while the margin on
    // the paragraph is dropped without a replacement.
    QTest::newRow("italics written as a span's style become an i element")
        << QStringLiteral(
               "<p style=\" margin-top:0px;\"><span style=\" font-style:italic;\">курсив</span> и нет</p>")
        << QStringLiteral("<p><i>курсив</i> и нет</p>");
    // The nesting order is part of the expectation: b outside, u inside, even though one style
    // attribute held both.
    QTest::newRow("bold and underline of one span are both kept")
        << QStringLiteral("<span style='font-weight:600; text-decoration: underline;'>важно</span>")
        << QStringLiteral("<b><u>важно</u></b>");
    QTest::newRow("headings stay without their attributes")
        << QStringLiteral("<h2 align=\"center\">Заголовок</h2><h3>Ниже</h3>")
        << QStringLiteral("<h2>Заголовок</h2><h3>Ниже</h3>");
    QTest::newRow("the head with its title, style sheet and script is left out") << QStringLiteral(
        "<!DOCTYPE html><html><head><title>Имя</title><style>p { color: red }</style>"
        "<script>alert(1)</script></head><body><p>Текст</p></body></html>") << QStringLiteral("<p>Текст</p>");
    QTest::newRow("a script in the body is left out with its text")
        << QStringLiteral(
               "<p>до</p><script type=\"text/javascript\">document.write('x')</script><p>после</p>")
        << QStringLiteral("<p>до</p><p>после</p>");
    QTest::newRow("event handlers and styles are dropped")
        << QStringLiteral("<p onclick=\"steal()\" style=\"background: url(http://example.org/t.png)\">a</p>")
        << QStringLiteral("<p>a</p>");
    QTest::newRow("a picture from the network is left out")
        << QStringLiteral("<p><img src=\"http://example.org/x.png\" onerror=\"steal()\">подпись</p>")
        << QStringLiteral("<p>подпись</p>");
    // Unlike a script or an iframe, a link loses only its tags; the text between them stays in the
    // paragraph.
    QTest::newRow("a link keeps its text only")
        << QStringLiteral("<p><a href=\"javascript:steal()\">ссылка</a></p>")
        << QStringLiteral("<p>ссылка</p>");
    QTest::newRow("embedded frames and objects are left out with their contents")
        << QStringLiteral("<iframe src=\"http://example.org\">x</iframe><object data=\"y\">z</object>т")
        << QStringLiteral("т");
    // The missing end tags are added from the innermost outwards: b, then li, then ul.
    QTest::newRow("elements left open are closed in order")
        << QStringLiteral("<ul><li><b>a") << QStringLiteral("<ul><li><b>a</b></li></ul>");
    // The i element is still open when the blockquote ends, so its end tag is put in first and "b"
    // is no longer italic.
    QTest::newRow("an end tag closes what was opened inside its element") << QStringLiteral(
        "<blockquote><i>a</blockquote>b") << QStringLiteral("<blockquote><i>a</i></blockquote>b");
    QTest::newRow("an end tag of nothing open is dropped")
        << QStringLiteral("a</b>c") << QStringLiteral("ac");
    QTest::newRow("a comment is left out")
        << QStringLiteral("a<!-- <script>x</script> -->b") << QStringLiteral("ab");
    // A tag name cannot begin with a digit, so "<2" opens nothing and the bracket is escaped.
    QTest::newRow("a lone angle bracket is text") << QStringLiteral("1 <2") << QStringLiteral("1 &lt;2");
    // Existing references must not be escaped again, or "&lt;" would become "&amp;lt;" and show up
    // as code.
    QTest::newRow("character references stay as written") << QStringLiteral(
        "<p>&lt;script&gt; &amp; &nbsp;</p>") << QStringLiteral("<p>&lt;script&gt; &amp; &nbsp;</p>");
}

void TestSafeHtml::documentsKeepTheirFormattingAndNothingElse()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);

    // Compares whole strings, so a leftover attribute, a changed space or another order of tags
    // fails the row.
    QCOMPARE(sanitizedHtml(html), kept);
}

QTEST_GUILESS_MAIN(TestSafeHtml)
#include "tst_safehtml.moc"
