// The editor's pieces without a window: what a paste keeps.

#include "pastefilter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

// Each block as "h1|disc|text" with every formatted fragment marked: *bold*, /italic/, _underlined_,
// and any font family, size or colour that survived as {font}.
QString describe(QTextDocument const& document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text;
        // A fragment is a run of text with one character format, so a change of format within a
        // paragraph starts a new part, and plain text between two marked words keeps no mark.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat const f = it.fragment().charFormat();
            QString part = it.fragment().text();
            // Asks whether a property is set at all, not what it holds, so even a colour equal to
            // the default would show up as braces.
            if (f.hasProperty(QTextFormat::FontFamily) || f.hasProperty(QTextFormat::FontPointSize)
                || f.hasProperty(QTextFormat::ForegroundBrush))
                part = QStringLiteral("{%1}").arg(part);
            // Qt's HTML reader makes heading text bold by itself, so bold is marked only outside
            // headings. Otherwise "h1|Глава" would read "h1|*Глава*".
            if (block.blockFormat().headingLevel() == 0 && f.fontWeight() >= QFont::Bold)
                part = QStringLiteral("*%1*").arg(part);
            if (f.fontItalic())
                part = QStringLiteral("/%1/").arg(part);
            if (f.fontUnderline())
                part = QStringLiteral("_%1_").arg(part);
            text += part;
        }
        QString list;
        // A block outside a list has no text list and gets no prefix. Every list style other than
        // decimal is told as "disc|".
        if (QTextList* const l = block.textList())
            list = l->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("decimal|")
                                                                       : QStringLiteral("disc|");
        int const level = block.blockFormat().headingLevel();
        blocks.append((level > 0 ? QStringLiteral("h%1|").arg(level) : QString()) + list + text);
    }
    return blocks.join(QLatin1Char('\n'));
}

// Every table of the document as "rows×columns: cell|cell|..." in row order, a joined cell with its
// span as "text(rows×columns)", bold text as *text*; the table's look as "border B, padding P,
// background" when it has one.
QStringList describeTables(QTextDocument const& document)
{
    QStringList tables;
    // Only the frames directly under the root are visited, so a table nested in another table's
    // cell gets no entry of its own.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        // Tables are one kind of frame, so the cast sorts out the frames that are not tables.
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr)
            continue;
        QStringList cells;
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell const cell = table->cellAt(row, column);
                // For a position covered by a joined cell, cellAt() returns that same cell, whose
                // row() and column() name its top left corner. Skipping the other positions lists
                // it once: with a first row of two joined columns, position (0, 1) returns the
                // cell of column 0 and is passed over.
                if (cell.row() != row || cell.column() != column)
                    continue;
                QString text;
                // The outer loop walks the blocks of the cell, the inner one the fragments of each
                // block. Paragraphs of one cell are run together with nothing between them.
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                    for (QTextBlock::iterator f = it.currentBlock().begin(); !f.atEnd(); ++f)
                        text += f.fragment().charFormat().fontWeight() >= QFont::Bold
                            ? QStringLiteral("*%1*").arg(f.fragment().text())
                            : f.fragment().text();
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    text += QStringLiteral("(%1×%2)").arg(cell.rowSpan()).arg(cell.columnSpan());
                cells << text;
            }
        QTextTableFormat const format = table->format();
        // The border and padding are floating point numbers, but arg() writes a whole one without
        // decimals, so they compare as "border 1, padding 4".
        tables << QStringLiteral("%1×%2: %3; border %4, padding %5%6")
                      .arg(table->rows())
                      .arg(table->columns())
                      .arg(cells.join(QLatin1Char('|')))
                      .arg(format.border())
                      .arg(format.cellPadding())
                      .arg(format.hasProperty(QTextFormat::BackgroundBrush) ? QStringLiteral(", background")
                                                                            : QString());
    }
    return tables;
}

// Every link of the document as "text -> address".
QStringList describeLinks(QTextDocument const& document)
{
    // Works by fragment, so a link whose text changes format midway would give one entry for each
    // part, all with the same address.
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().text() + QStringLiteral(" -> ")
                        + it.fragment().charFormat().anchorHref();
    return links;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name with "_data" has added.
// The column names and types there must match the QFETCH lines of the test.
class TestEditorPieces : public QObject {
    Q_OBJECT

private slots:
    void aPasteKeepsOnlyTheSimpleFormatting_data();
    void aPasteKeepsOnlyTheSimpleFormatting();
    void aPasteKeepsATableAsATable_data();
    void aPasteKeepsATableAsATable();
    void aPasteKeepsLinksToPagesAndMail_data();
    void aPasteKeepsLinksToPagesAndMail();
};

void TestEditorPieces::aPasteKeepsOnlyTheSimpleFormatting_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    // The span sets family, size and colour around all the words, so one surviving property would
    // put braces into the result.
    QTest::newRow("bold, italic and underline stay, the font and colour go") << QStringLiteral(
        "<p><span style=\"font-family:Arial; font-size:20pt; color:red\">Раз <b>два</b> "
        "<i>три</i> <u>четыре</u></span></p>") << QStringLiteral("Раз *два* /три/ _четыре_");
    // Bold given as a numeric weight instead of a b tag has to end up as the same mark.
    QTest::newRow("a word processor's bold by weight")
        << QStringLiteral("<p><span style=\"font-weight:700\">Жирно</span></p>") << QStringLiteral("*Жирно*");
    QTest::newRow("headings stay headings") << QStringLiteral("<h1>Глава</h1><h2>Часть</h2><p>Текст</p>")
                                            << QStringLiteral("h1|Глава\nh2|Часть\nТекст");
    QTest::newRow("bulleted and numbered lists stay lists")
        << QStringLiteral("<ul><li>один</li><li>два</li></ul><ol><li>первый</li></ol>")
        << QStringLiteral("disc|один\ndisc|два\ndecimal|первый");
    // A picture left in the document would stand as an object replacement character between the
    // two words, so the joined word shows that nothing of it remains.
    QTest::newRow("a picture goes, the text stays")
        << QStringLiteral("<p>До<img src=\"/etc/passwd\">после</p>") << QStringLiteral("Допосле");
}

void TestEditorPieces::aPasteKeepsOnlyTheSimpleFormatting()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QTextDocument document;
    // The fragment goes into an empty document through a cursor, the way a paste does, and the
    // result is read from the document, not from the fragment.
    QTextCursor(&document).insertFragment(simpleFormattingOf(html));
    QCOMPARE(describe(document), kept);
}

void TestEditorPieces::aPasteKeepsATableAsATable_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("text");
    // The same look is expected of every table here, whatever its source asks for, so it is added
    // to each row's expected text.
    QString const look = QStringLiteral("; border 1, padding 4");
    // Each cell is a block and so a line of the plain text. The line breaks at both ends come from
    // the empty blocks that Qt keeps before and after a table.
    QTest::newRow("rows, columns and the cells' text and bold stay")
        << QStringLiteral("<table><tr><td>а</td><td><b>б</b></td></tr><tr><td>в</td><td>г</td></tr></table>")
        << QStringList(QStringLiteral("2×2: а|*б*|в|г") + look) << QStringLiteral("\nа\nб\nв\nг\n");
    // Three cells fill the two by two grid: the heading spans one row and two columns, hence
    // "(1×2)", and the plain text has three lines for cells, not four.
    QTest::newRow("joined cells stay joined")
        << QStringLiteral("<table><tr><td colspan=\"2\">шапка</td></tr><tr><td>1</td><td>2</td></tr></table>")
        << QStringList(QStringLiteral("2×2: шапка(1×2)|1|2") + look) << QStringLiteral("\nшапка\n1\n2\n");
    // The source asks for border 6 and padding 20, and 1 and 4 are expected. The yellow of the
    // table must be gone too, or ", background" would follow.
    QTest::newRow("a word processor's colours, borders and widths go")
        << QStringLiteral("<table border=\"6\" cellpadding=\"20\" bgcolor=\"yellow\" width=\"300\">"
                          "<tr><td bgcolor=\"red\"><span style=\"color:blue\">x</span></td></tr></table>")
        << QStringList(QStringLiteral("1×1: x") + look) << QStringLiteral("\nx\n");
    // Qt's reader gives the paragraph after a table a block of its own after the table's own.
    QTest::newRow("the text around a table stays around it")
        << QStringLiteral("<p>до</p><table><tr><td>в</td></tr></table><p>после</p>")
        << QStringList(QStringLiteral("1×1: в") + look) << QStringLiteral("до\nв\n\nпосле");
}

void TestEditorPieces::aPasteKeepsATableAsATable()
{
    QFETCH(QString, html);
    QFETCH(QStringList, tables);
    QFETCH(QString, text);
    QTextDocument document;
    QTextCursor(&document).insertFragment(simpleFormattingOf(html));
    QCOMPARE(describeTables(document), tables);
    // The list of tables says nothing of the text outside them, so the plain text checks what
    // stands before and after, and in which order.
    QCOMPARE(document.toPlainText(), text);
}

void TestEditorPieces::aPasteKeepsLinksToPagesAndMail_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a web page") << QStringLiteral("http://example.org/a") << true;
    QTest::newRow("a secure web page") << QStringLiteral("https://example.org/a?b=1#c") << true;
    // A mail address has no host part, so the demand for a host in the last row can hold for web
    // addresses only.
    QTest::newRow("a mail address") << QStringLiteral("mailto:teacher@example.org") << true;
    QTest::newRow("a script is no link") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("a file of the computer is no link") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("a name relative to the document is no link") << QStringLiteral("other.html") << false;
    // The scheme is an accepted one here, which shows that the scheme alone does not decide.
    QTest::newRow("a web address without a host is no link") << QStringLiteral("http:///a") << false;
}

void TestEditorPieces::aPasteKeepsLinksToPagesAndMail()
{
    QFETCH(QString, href);
    QFETCH(bool, kept);
    QTextDocument document;
    QTextCursor(&document).insertFragment(
        simpleFormattingOf(QStringLiteral("<p>см. <a href=\"%1\">здесь</a></p>").arg(href)));
    // The words of a link stay in the text even when its address is refused.
    QCOMPARE(document.toPlainText(), QStringLiteral("см. здесь"));
    QCOMPARE(describeLinks(document), kept ? QStringList(QStringLiteral("здесь -> ") + href) : QStringList());
    // The filter's result and isDocumentLink() must agree on every address, so a change to the
    // accepted schemes has to reach both.
    QCOMPARE(isDocumentLink(href), kept);
}

// The .moc file is included below because a class with Q_OBJECT is declared in this .cpp file and
// not in a header.
QTEST_MAIN(TestEditorPieces)
#include "tst_editorpieces.moc"
