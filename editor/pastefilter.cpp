/*
 * Builds a reduced copy of pasted HTML instead of stripping the original: the HTML is read into
 * one document, and SimpleCopy walks its frames and writes the text into a second one. The formats
 * written start out empty, so a property that no function here copies by name is gone. Tables
 * recurse, with a SimpleCopy of its own for each cell. simpleFormattingOf is the entry; the link
 * and table looks are public functions, so other code can give the same look.
 */
#include "pastefilter.h"

#include "folderdocument.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// Qt's own sizes of <h1>, <h2>, <h3> ..., as its HTML reader gives them.
int headingSizeAdjustment(int level)
{
    // Levels 1, 2 and 3 give 3, 2 and 1; deeper headings give 0 and keep the normal size.
    return level >= 1 && level <= 3 ? 4 - level : 0;
}

QTextCharFormat simpleCharFormat(QTextCharFormat const& source, int headingLevel)
{
    QTextCharFormat format;
    // A link of another kind loses its target here, but its text is still copied.
    if (source.isAnchor() && isDocumentLink(source.anchorHref()))
        format = linkFormat(source.anchorHref());
    // Weights are reduced to two: semi-bold and heavier become bold, medium and lighter become
    // normal.
    format.setFontWeight(source.fontWeight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(source.fontItalic());
    // Without the second half, this line would take away the underline that linkFormat has just
    // set.
    format.setFontUnderline(source.fontUnderline() || format.isAnchor());
    // After the weight above, so that a heading is bold even where its source text was not.
    if (headingLevel > 0) {
        format.setFontWeight(QFont::Bold);
        format.setProperty(QTextFormat::FontSizeAdjustment, headingSizeAdjustment(headingLevel));
    }
    return format;
}

QTextBlockFormat simpleBlockFormat(QTextBlockFormat const& source)
{
    QTextBlockFormat format;
    format.setHeadingLevel(source.headingLevel());
    return format;
}

// Pictures and other embedded objects stand in the text as one replacement character each.
QString withoutObjects(QString text)
{
    return text.remove(QChar::ObjectReplacementCharacter);
}

// Copies blocks and tables into the place of a cursor, each container (the document, a cell)
// starting in the empty block it has.
class SimpleCopy {
public:
    // The cursor must stand in an empty block, which the first copied block will take over.
    explicit SimpleCopy(QTextCursor cursor)
        : to(std::move(cursor))
    {
    }

    void copyFrame(QTextFrame::iterator it)
    {
        for (; !it.atEnd(); ++it) {
            // Tables are tested first, because a table is a frame too and would otherwise be
            // flattened into plain text.
            if (auto* const table = qobject_cast<QTextTable*>(it.currentFrame()))
                copyTable(table);
            else if (QTextFrame* const frame = it.currentFrame())
                // Any other frame's text flows on with the rest.
                copyFrame(frame->begin());
            else if (it.currentBlock().isValid())
                copyBlock(it.currentBlock());
        }
    }

private:
    void copyBlock(QTextBlock const& from)
    {
        // The first block reuses the one already there; inserting would leave an empty paragraph
        // in front. Later blocks start with an empty character format, so nothing carries over
        // from the text before.
        if (atStart)
            to.setBlockFormat(simpleBlockFormat(from.blockFormat()));
        else
            to.insertBlock(simpleBlockFormat(from.blockFormat()), QTextCharFormat());
        atStart = false;
        if (QTextList* const list = from.textList()) {
            // Items of one source list join one new list even when other blocks stand between
            // them, so the numbering runs on. Only the list's style is taken.
            if (QTextList* const made = lists.value(list))
                made->add(to.block());
            else
                lists.insert(list, to.createList(list->format().style()));
        }
        int const level = from.blockFormat().headingLevel();
        for (QTextBlock::iterator it = from.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            if (fragment.isValid())
                to.insertText(
                    withoutObjects(fragment.text()), simpleCharFormat(fragment.charFormat(), level));
        }
    }

    void copyTable(QTextTable* from)
    {
        // A table inserted into a list item would take the item's list along.
        if (to.block().textList() != nullptr)
            to.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextTable* const made = to.insertTable(from->rows(), from->columns(), documentTableFormat());
        for (int row = 0; row < from->rows(); ++row)
            for (int column = 0; column < from->columns(); ++column) {
                QTextTableCell const cell = from->cellAt(row, column);
                // A joined cell is returned for every position it covers. If one spans columns 0
                // and 1, column 1 gives a cell whose column() is 0 and is skipped, so its text is
                // copied once.
                if (cell.row() != row || cell.column() != column)
                    continue;
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    made->mergeCells(row, column, cell.rowSpan(), cell.columnSpan());
                // A new object, because each cell starts in an empty block of its own and keeps
                // its own lists.
                SimpleCopy inCell(made->cellAt(row, column).firstCursorPosition());
                inCell.copyFrame(cell.begin());
            }
        // Qt keeps a block after every table; the text goes on there.
        to = made->lastCursorPosition();
        to.movePosition(QTextCursor::NextBlock);
        // The block after the table is empty, so the next paragraph fills it instead of adding
        // another.
        atStart = true;
    }

    QTextCursor to;
    // From each source list to the list made for it in this container.
    QHash<QTextList*, QTextList*> lists;
    bool atStart = true;
};

} // namespace

bool isDocumentLink(QString const& href)
{
    QUrl const url(href, QUrl::StrictMode);
    QString const scheme = url.scheme().toLower();
    // A scheme alone is not enough: "http:page" has no host and "mailto:" no address, so both
    // fail, as do "file:" links and relative ones such as "page.html".
    return url.isValid()
        && (((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
            || (scheme == QLatin1String("mailto") && !url.path().isEmpty()));
}

QTextCharFormat linkFormat(QString const& href)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setFontUnderline(true);
    // The palette is read at the call, so the format keeps the link colour of that moment.
    format.setForeground(QGuiApplication::palette().link());
    return format;
}

QTextTableFormat documentTableFormat()
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(4);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

QTextDocumentFragment simpleFormattingOf(QString const& html)
{
    // A folder document without a folder reads nothing that the HTML names.
    FolderDocument source;
    source.setHtml(html);
    FolderDocument target;
    SimpleCopy(QTextCursor(&target)).copyFrame(source.rootFrame()->begin());
    // The fragment holds its own copy of the content, so both documents may end with this
    // function.
    return QTextDocumentFragment(&target);
}
