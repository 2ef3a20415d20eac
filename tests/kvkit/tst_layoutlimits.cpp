/*
 * Probes the check that refuses HTML too deep or too large to lay out, mostly with generated
 * documents placed exactly at a limit and one step past it. Small builders repeat tags to make
 * nested tables, lists and unclosed elements, and each table row states whether the result should
 * be accepted. A last test lays out a document at the table limit and times it, tying the limits
 * to the speed they are there to protect.
 */
#include "layoutlimits.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>

namespace {

QString repeated(QString const& part, int times)
{
    return part.repeated(times);
}

// `depth` levels of `open`, a word, and the matching `close` tags (none when `close` is empty).
QString nested(QString const& open, QString const& close, int depth)
{
    // Repeating an empty close string yields nothing, which is how callers get documents whose
    // elements are never closed.
    return QStringLiteral("<html><body>") + repeated(open, depth) + QStringLiteral("слово")
        + repeated(close, depth) + QStringLiteral("</body></html>");
}

QString tables(int depth)
{
    return nested(
        QStringLiteral("<table border=\"1\"><tr><td>"), QStringLiteral("</td></tr></table>"), depth);
}

QString list(int items)
{
    return QStringLiteral("<ul>") + repeated(QStringLiteral("<li>пункт</li>"), items)
        + QStringLiteral("</ul>");
}

} // namespace

class TestLayoutLimits : public QObject {
    Q_OBJECT

private slots:
    void documentsBeyondTheLimitsAreRefused_data();
    void documentsBeyondTheLimitsAreRefused();
    void aDocumentWithinTheLimitsIsLaidOutQuickly();
};

void TestLayoutLimits::documentsBeyondTheLimitsAreRefused_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("fits");

    QTest::newRow("an ordinary document fits")
        << QStringLiteral("<html><head><style>p { color: red; }</style></head><body><h1>Кейс</h1>"
                          "<p>Текст <b>жирный</b> и <i>курсив</i>.<br><img src=\"a.png\"></p></body></html>")
        << true;
    QTest::newRow("tables nested three deep fit") << tables(3) << true;
    QTest::newRow("tables nested to the limit fit") << tables(MaxTableNesting) << true;
    QTest::newRow("tables nested one level beyond the limit do not fit")
        << tables(MaxTableNesting + 1) << false;
    QTest::newRow("3,000 nested tables do not fit") << tables(3000) << false;
    QTest::newRow("3,000 nested tables never closed do not fit")
        << nested(QStringLiteral("<TABLE><TR><TD>"), QString(), 3000) << false;
    // Twenty groups, each at the limit, pass because closing a table lowers the depth again; the
    // limit is on nesting and not on the number of tables.
    QTest::newRow("tables one after another fit") << repeated(tables(MaxTableNesting), 20) << true;

    // These rows have no html or body around them, so the depth is exactly the number of div tags.
    QTest::newRow("elements nested to the limit fit") << repeated(QStringLiteral("<div>"), MaxElementNesting)
            + repeated(QStringLiteral("</div>"), MaxElementNesting)
                                                      << true;
    QTest::newRow("elements nested one beyond the limit do not fit")
        << repeated(QStringLiteral("<div>"), MaxElementNesting + 1)
            + repeated(QStringLiteral("</div>"), MaxElementNesting + 1)
        << false;
    QTest::newRow("100,000 bold tags never closed do not fit")
        << nested(QStringLiteral("<b>"), QString(), 100000) << false;
    // Each pair opens a b and then ends an i that is not open. If that end tag lowered the depth,
    // the document would seem flat; instead the depth climbs to twice the limit.
    QTest::newRow("end tags of elements never opened close nothing")
        << repeated(QStringLiteral("<b></i>"), 2 * MaxElementNesting) << false;
    // Three elements open and the single div end tag closes all of them, so the depth returns to
    // zero after each group however many groups follow.
    QTest::newRow("an end tag closes what was left open inside it")
        << repeated(QStringLiteral("<div><span><b>слово</div>"), 2 * MaxElementNesting) << true;
    QTest::newRow("document bodies left open nest too")
        << repeated(QStringLiteral("<body>текст"), MaxElementNesting + 1) << false;
    QTest::newRow("lists nested 3,000 deep do not fit")
        << nested(QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>"), 3000) << false;

    // A new item, cell, row or paragraph implicitly ends the one before it. Counting the 2,000
    // open paragraphs as nested would wrongly refuse ordinary loose HTML.
    QTest::newRow("paragraphs, items and cells left open do not nest") << QStringLiteral("<ul>")
            + repeated(QStringLiteral("<li>пункт"), 500) + QStringLiteral("</ul><table>")
            + repeated(QStringLiteral("<tr><td>а<td>б"), 500) + QStringLiteral("</table>")
            + repeated(QStringLiteral("<p>абзац<br>"), 2000) << true;
    QTest::newRow("a list of the most items fits") << list(MaxListItems) << true;
    QTest::newRow("a list of one item more does not fit") << list(MaxListItems + 1) << false;
    // The outer list has MaxListItems - 1 plain items and one that holds the inner list, so both
    // lists sit exactly at the limit. A single shared counter would reach twice the limit and
    // refuse the document.
    QTest::newRow("items count per list, not for the lists around them") << QStringLiteral("<ol>")
            + repeated(QStringLiteral("<li>а</li>"), MaxListItems - 1) + QStringLiteral("<li>")
            + list(MaxListItems) + QStringLiteral("</li></ol>") << true;

    QTest::newRow("the most elements fit")
        << repeated(QStringLiteral("<p>а</p>"), MaxDocumentElements) << true;
    QTest::newRow("400,000 paragraphs do not fit") << repeated(QStringLiteral("<p>а</p>"), 400000) << false;

    // This row and the next two hide 3,000 table tags where they are not markup. The same number
    // of real nested tables is refused above.
    QTest::newRow("tags inside a comment do not count") << QStringLiteral("<!-- ")
            + repeated(QStringLiteral("<table><tr><td>"), 3000)
            + QStringLiteral(" -->") << true;
    QTest::newRow("tags inside a style sheet do not count") << QStringLiteral("<style>/* ")
            + repeated(QStringLiteral("<table>"), 3000)
            + QStringLiteral(" */</style><p>текст</p>") << true;
    QTest::newRow("a quoted attribute value may hold tags") << QStringLiteral("<p title=\"")
            + repeated(QStringLiteral("<table>"), 3000)
            + QStringLiteral("\">текст</p>") << true;
    // An angle bracket followed by a space, by another bracket or by an exclamation mark opens no
    // element. The tables after it are at the limit and must still be accepted.
    QTest::newRow("a lone angle bracket in the text is no tag")
        << QStringLiteral("<p>1 < 2 and 3 <> 4, <!doctype></p>") + tables(MaxTableNesting) << true;
}

void TestLayoutLimits::documentsBeyondTheLimitsAreRefused()
{
    QFETCH(QString, html);
    QFETCH(bool, fits);
    QCOMPARE(fitsLayoutLimits(html), fits);
}

// The limits are worth having only when what they let through is shown at once.
void TestLayoutLimits::aDocumentWithinTheLimitsIsLaidOutQuickly()
{
    QString const html = tables(MaxTableNesting);
    QVERIFY(fitsLayoutLimits(html));
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(600);
    // Asking for the size forces the layout to be finished; without it the timer could stop before
    // the costly part had run.
    QVERIFY(document.size().height() > 0);
    // The bound is loose so that a slow machine passes, while layout time that explodes with depth
    // does not.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

// Laying out text needs fonts, so this test uses the main function that can create a GUI
// application, not the guiless one.
QTEST_MAIN(TestLayoutLimits)
#include "tst_layoutlimits.moc"
