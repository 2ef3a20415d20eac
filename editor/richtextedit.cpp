/*
 * Applies formatting commands to the shown QTextDocument and marks its misspelt words with a
 * highlighter that must follow the view from document to document. Commands that touch several
 * paragraphs or fragments group their changes in an edit block, so the document undoes them
 * together. The highlighter exists only when the shared checker does, and the spelling code relies
 * on that pairing. A word accepted from the context menu goes to the editor's memory and to the
 * checker, after which the text is marked anew.
 */
#include "richtextedit.h"

#include "editormemory.h"
#include "pastefilter.h"
#include "spellchecker.h"
#include "spellinghighlighter.h"
#include "spellingmenu.h"
#include "spellingwords.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

namespace {

// Qt's size steps relative to normal text: level 1 gives 3, level 2 gives 2, and plain text gives
// 0.
int headingSizeAdjustment(int level)
{
    return level > 0 ? 4 - level : 0;
}

} // namespace

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent)
    , m_checker(SpellChecker::shared())
{
    setAcceptRichText(true);
    // Without a checker m_highlighter stays null, and that null is what the other methods test.
    if (m_checker == nullptr)
        return;
    m_checker->setPersonalWords(EditorMemory::personalWords());
    // The editor's, not a document's: the documents come and go (setDocument deletes the first).
    m_highlighter = new SpellingHighlighter(nullptr, m_checker);
    m_highlighter->setParent(this);
    m_highlighter->setDocument(document());
}

// The highlighter has to be moved along with the view, or it would go on marking the document
// shown before.
void RichTextEdit::showDocument(QTextDocument* shown)
{
    setDocument(shown);
    if (m_highlighter != nullptr)
        m_highlighter->setDocument(shown);
}

QStringList RichTextEdit::misspeltWords() const
{
    QStringList words;
    // The highlighter's marks lie in each block's layout, not in the text's own character formats,
    // so they are read from there. A word misspelt twice is listed twice.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (QTextLayout::FormatRange const& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

void RichTextEdit::toggleBold()
{
    QTextCharFormat format;
    // The format at the cursor decides for the whole selection; DemiBold and heavier count as bold
    // and are turned off.
    format.setFontWeight(currentCharFormat().fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    mergeCurrentCharFormat(format);
}

void RichTextEdit::toggleItalic()
{
    QTextCharFormat format;
    format.setFontItalic(!currentCharFormat().fontItalic());
    mergeCurrentCharFormat(format);
}

void RichTextEdit::toggleUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(!currentCharFormat().fontUnderline());
    mergeCurrentCharFormat(format);
}

void RichTextEdit::setHeading(int level)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat;
    blockFormat.setHeadingLevel(level);
    cursor.mergeBlockFormat(blockFormat);

    // The heading's look goes with its whole paragraphs, as Qt's HTML reader gives <h1>.
    QTextCharFormat charFormat;
    charFormat.setFontWeight(level > 0 ? QFont::Bold : QFont::Normal);
    // Level 0 sets this to 0 and the weight to normal, so bold given to single words in these
    // paragraphs goes too.
    charFormat.setProperty(QTextFormat::FontSizeAdjustment, headingSizeAdjustment(level));
    QTextCursor paragraphs = cursor;
    int const end = cursor.selectionEnd();
    // Widens a copy of the cursor to whole paragraphs: with paragraphs at 0–9 and 10–20, a
    // selection from 5 to 12 formats 0 to 20.
    paragraphs.setPosition(cursor.selectionStart());
    paragraphs.movePosition(QTextCursor::StartOfBlock);
    paragraphs.setPosition(end, QTextCursor::KeepAnchor);
    paragraphs.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    paragraphs.mergeCharFormat(charFormat);
    cursor.endEditBlock();
    // Text typed next takes the heading's look as well; an empty paragraph has no characters that
    // could pass it on.
    mergeCurrentCharFormat(charFormat);
}

void RichTextEdit::toggleList(QTextListFormat::Style style)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextList* const list = cursor.currentList();
    // The list at the cursor decides for the whole selection: the same style takes the paragraphs
    // out, another style restyles the list, and no list makes a new one.
    if (list != nullptr && list->format().style() == style) {
        QTextBlock block = document()->findBlock(cursor.selectionStart());
        QTextBlock const last = document()->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            list->remove(block);
            // Read only after the removal: a format taken earlier would still name the list and
            // put the paragraph back into it. QTextList::remove also hands the list's indent to
            // the paragraph, hence the reset to 0.
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            QTextCursor(block).setBlockFormat(format);
            // Tested after the work, so a selection within one paragraph is handled too.
            if (block == last)
                break;
            block = block.next();
        }
    } else if (list != nullptr) {
        QTextListFormat format = list->format();
        format.setStyle(style);
        // This restyles the whole list, including items outside the selection.
        list->setFormat(format);
    } else {
        cursor.createList(style);
    }
    cursor.endEditBlock();
}

void RichTextEdit::insertTable(int rows, int columns)
{
    QTextCursor cursor = textCursor();
    QTextTable* const table = cursor.insertTable(rows, columns, documentTableFormat());
    // textCursor() gave a copy, so the view's own cursor moves into the cell only through
    // setTextCursor.
    setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

QString RichTextEdit::linkAtCursor() const
{
    // Qt gives the format of the character before the cursor, except at the start of a paragraph.
    // Just after a link therefore counts as in it, and just before it, in mid-paragraph, does not.
    QTextCharFormat const format = textCursor().charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

// The whole link the cursor stands in: the fragments around it with the same address.
QTextCursor RichTextEdit::linkUnderCursor() const
{
    QTextCursor cursor = textCursor();
    QString const href = linkAtCursor();
    QTextBlock const block = cursor.block();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment const fragment = it.fragment();
        int const end = fragment.position() + fragment.length();
        // Both ends count, to agree with linkAtCursor: a fragment at 10 of length 5 is still found
        // with the cursor at 15, and 10 to 15 is selected.
        if (fragment.charFormat().anchorHref() == href && fragment.position() <= cursor.position()
            && cursor.position() <= end) {
            cursor.setPosition(fragment.position());
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return cursor;
}

void RichTextEdit::removeLinks(QTextCursor const& selection)
{
    // Each piece keeps its own bold or italic; only what makes it a link goes. Pieces are
    // collected first: changing a format splits and joins the fragments.
    struct Piece {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    int const start = selection.selectionStart();
    int const end = selection.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            // Cuts the fragment to the selection: a fragment from 10 to 20 under a selection from
            // 15 to 30 gives the piece 15 to 20. Fragments outside it give from >= to and are
            // dropped.
            int const from = qMax(start, fragment.position());
            int const to = qMin(end, fragment.position() + fragment.length());
            if (from < to && fragment.charFormat().isAnchor())
                pieces.append({ from, to, fragment.charFormat() });
        }
    for (Piece piece : qAsConst(pieces)) {
        piece.format.setAnchor(false);
        piece.format.clearProperty(QTextFormat::AnchorHref);
        piece.format.setFontUnderline(false);
        piece.format.clearForeground();
        QTextCursor cursor(document());
        cursor.setPosition(piece.start);
        cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
        // The format is set, not merged, because a merge cannot take a property away. Only formats
        // change, so the positions of the later pieces still hold.
        cursor.setCharFormat(piece.format);
    }
}

void RichTextEdit::setLink(QString const& href)
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && !linkAtCursor().isEmpty())
        cursor = linkUnderCursor();
    // Still no selection means that there is no link here to change: the address becomes its own
    // text, and an empty one does nothing.
    if (!cursor.hasSelection()) {
        if (!href.isEmpty())
            cursor.insertText(href, linkFormat(href));
        return;
    }
    cursor.beginEditBlock();
    if (href.isEmpty()) {
        removeLinks(cursor);
    } else {
        cursor.mergeCharFormat(linkFormat(href));
    }
    cursor.endEditBlock();
}

void RichTextEdit::insertFromMimeData(QMimeData const* source)
{
    // HTML is preferred when both forms are offered, and goes through the paste filter; data with
    // neither form is ignored.
    if (source->hasHtml())
        textCursor().insertFragment(simpleFormattingOf(source->html()));
    else if (source->hasText())
        textCursor().insertText(source->text());
}

void RichTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* const menu = createStandardContextMenu(event->pos());
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-undo")
            || action->objectName() == QLatin1String("edit-redo"))
            menu->removeAction(action);
    addSpellingEntries(menu, event->pos());
    // popup() returns at once, so the menu has to outlive this call and delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Corrections and "Добавить в словарь" above the standard entries, for a misspelt word under the
// pointer, as in the client's answers.
void RichTextEdit::addSpellingEntries(QMenu* menu, QPoint const& pos)
{
    // This test also covers the checker, which is dereferenced below. Corrections would change the
    // text, so a read-only view offers none.
    if (m_highlighter == nullptr || isReadOnly())
        return;
    QTextCursor const cursor = misspeltWordAt(this, *m_checker, pos);
    if (cursor.isNull())
        return;
    QString const word = cursor.selectedText();
    auto* add = new QAction(addToDictionaryText(), menu);
    // The word is captured by value, since the action fires after this method has returned.
    connect(add, &QAction::triggered, this, [this, word]() { acceptWord(word); });
    insertSpellingEntries(menu, cursor, *m_checker, add);
}

void RichTextEdit::acceptWord(QString const& word)
{
    EditorMemory::addPersonalWord(word);
    // The checker is shared: the word is right in every document from now on.
    m_checker->addPersonalWord(word);
    // Must come after the checker has the word, or the word would be underlined again.
    m_highlighter->rehighlight();
}
