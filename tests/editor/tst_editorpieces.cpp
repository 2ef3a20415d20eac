// The editor's pieces without a window: what a paste keeps.

#include "pastefilter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// Each block as "h1|disc|text" with every formatted fragment marked: *bold*, /italic/, _underlined_,
// and any font family, size or colour that survived as {font}.
QString describe(QTextDocument const& document)
{
    // The text is built block by block, so an empty block still adds an empty line to the result
    // and a difference in the number of blocks cannot go unnoticed.
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat const f = it.fragment().charFormat();
            QString part = it.fragment().text();
            // This asks whether a property is set at all, not what it is, so even an explicit
            // black counts. The marks are nested in a fixed order with the font innermost: a bold
            // underlined "x" comes out as "_*x*_".
            if (f.hasProperty(QTextFormat::FontFamily) || f.hasProperty(QTextFormat::FontPointSize)
                || f.hasProperty(QTextFormat::ForegroundBrush))
                part = QStringLiteral("{%1}").arg(part);
            // Qt's HTML import makes headings bold by itself, so bold is marked only outside them;
            // otherwise every heading row would need asterisks.
            if (block.blockFormat().headingLevel() == 0 && f.fontWeight() >= QFont::Bold)
                part = QStringLiteral("*%1*").arg(part);
            if (f.fontItalic())
                part = QStringLiteral("/%1/").arg(part);
            if (f.fontUnderline())
                part = QStringLiteral("_%1_").arg(part);
            text += part;
        }
        QString list;
        // Any list style other than decimal is described as a disc.
        if (QTextList* const l = block.textList())
            list = l->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("decimal|")
                                                                       : QStringLiteral("disc|");
        int const level = block.blockFormat().headingLevel();
        blocks.append((level > 0 ? QStringLiteral("h%1|").arg(level) : QString()) + list + text);
    }
    return blocks.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the _data slot first and then the slot of the same name once for each row, so the
// two names must stay paired.
class TestEditorPieces : public QObject {
    Q_OBJECT

private slots:
    void aPasteKeepsOnlyTheSimpleFormatting_data();
    void aPasteKeepsOnlyTheSimpleFormatting();
};

void TestEditorPieces::aPasteKeepsOnlyTheSimpleFormatting_data()
{
    // QFETCH looks the columns up by these names and types. "html" is the pasted source and "kept"
    // is the text describe() must give for it.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::newRow("bold, italic and underline stay, the font and colour go") << QStringLiteral(
        "<p><span style=\"font-family:Arial; font-size:20pt; color:red\">Раз <b>два</b> "
        "<i>три</i> <u>четыре</u></span></p>") << QStringLiteral("Раз *два* /три/ _четыре_");
    QTest::newRow("a word processor's bold by weight")
        << QStringLiteral("<p><span style=\"font-weight:700\">Жирно</span></p>") << QStringLiteral("*Жирно*");
    QTest::newRow("headings stay headings") << QStringLiteral("<h1>Глава</h1><h2>Часть</h2><p>Текст</p>")
                                            << QStringLiteral("h1|Глава\nh2|Часть\nТекст");
    QTest::newRow("bulleted and numbered lists stay lists")
        << QStringLiteral("<ul><li>один</li><li>два</li></ul><ol><li>первый</li></ol>")
        << QStringLiteral("disc|один\ndisc|два\ndecimal|первый");
    // Three blocks are expected: "Допосле" with the picture gone, "ячейка" from the cell, and an
    // empty one at the end, which gives the closing newline.
    QTest::newRow("a picture and a table lose their frame, the text stays")
        << QStringLiteral("<p>До<img src=\"/etc/passwd\">после</p><table><tr><td>ячейка</td></tr></table>")
        << QStringLiteral("Допосле\nячейка\n");
}

void TestEditorPieces::aPasteKeepsOnlyTheSimpleFormatting()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QTextDocument document;
    // The filtered fragment goes into an empty document before it is described, so the comparison
    // is on what the document holds after the insertion, not on the fragment alone.
    QTextCursor(&document).insertFragment(simpleFormattingOf(html));
    QCOMPARE(describe(document), kept);
}

QTEST_MAIN(TestEditorPieces)
#include "tst_editorpieces.moc"
