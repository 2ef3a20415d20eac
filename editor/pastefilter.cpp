/*
 * Rebuilds pasted HTML instead of cleaning it: one document parses the HTML, and a second, empty
 * one receives paragraph by paragraph the few properties that are copied by name. What is not
 * copied is therefore lost by default. Blocks are walked in document order, so text in table cells
 * arrives as ordinary paragraphs.
 */
#include "pastefilter.h"

#include "folderdocument.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace {

// Qt's own sizes of <h1>, <h2>, <h3> ..., as its HTML reader gives them.
int headingSizeAdjustment(int level)
{
    // Levels 1, 2 and 3 give 3, 2 and 1; other levels give 0, the normal size.
    return level >= 1 && level <= 3 ? 4 - level : 0;
}

// In a heading the weight is bold whatever the source says. Elsewhere DemiBold and heavier become
// bold, and lighter weights normal.
QTextCharFormat simpleCharFormat(QTextCharFormat const& source, int headingLevel)
{
    QTextCharFormat format;
    format.setFontWeight(source.fontWeight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(source.fontItalic());
    format.setFontUnderline(source.fontUnderline());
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

void copyText(QTextBlock const& from, QTextCursor& to)
{
    int const level = from.blockFormat().headingLevel();
    for (QTextBlock::iterator it = from.begin(); !it.atEnd(); ++it) {
        QTextFragment const fragment = it.fragment();
        if (fragment.isValid())
            to.insertText(withoutObjects(fragment.text()), simpleCharFormat(fragment.charFormat(), level));
    }
}

} // namespace

QTextDocumentFragment simpleFormattingOf(QString const& html)
{
    // A folder document without a folder reads nothing that the HTML names.
    FolderDocument source;
    source.setHtml(html);
    FolderDocument target;
    QTextCursor cursor(&target);
    QHash<QTextList*, QTextList*> lists;
    // A new document already holds one empty block. The first paragraph takes it over; inserting a
    // block for it would start the paste with an empty line.
    bool first = true;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        if (first)
            cursor.setBlockFormat(simpleBlockFormat(block.blockFormat()));
        else
            cursor.insertBlock(simpleBlockFormat(block.blockFormat()), QTextCharFormat());
        first = false;
        // The first item of a source list creates its counterpart at the cursor and later items
        // join it, so numbering runs on.
        if (QTextList* const list = block.textList()) {
            if (QTextList* const made = lists.value(list))
                made->add(cursor.block());
            else
                lists.insert(list, cursor.createList(list->format().style()));
        }
        copyText(block, cursor);
    }
    return QTextDocumentFragment(&target);
}
