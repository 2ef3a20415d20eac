#pragma once

#include <QTextEdit>
#include <QTextListFormat>

#include <memory>

class QMenu;
class SpellChecker;
class SpellingHighlighter;

// The editor of one case document: paragraphs, bold, italic, underline, headings, lists, tables
// and links. Pasted rich text keeps only that formatting (pastefilter.h). Russian words are
// checked as in the client's answers (spellchecker.h): misspelt ones are underlined, and the
// context menu offers corrections and "Добавить в словарь", whose words the editor remembers
// (editormemory.h). Without a Russian dictionary nothing is underlined, without a message.
class RichTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit RichTextEdit(QWidget* parent = nullptr);

    // Shows and edits `document` (which stays the caller's), its words checked.
    void showDocument(QTextDocument* document);
    // The words of the shown document that are marked as misspelt, in order.
    QStringList misspeltWords() const;

    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    // 1 or 2 for a heading, 0 for plain text, applied to the paragraphs of the selection.
    void setHeading(int level);
    // Puts the paragraphs into a list of `style`, or takes them out of one of that style.
    void toggleList(QTextListFormat::Style style);
    // A table of `rows` × `columns` empty cells at the cursor, in the documents' table look; the
    // cursor goes into its first cell.
    void insertTable(int rows, int columns);
    // The selection (or, without one, the link the cursor is in) made a link to `href`; an empty
    // `href` makes it plain text again. Without a selection or a link, `href` is inserted as the
    // link's text.
    void setLink(QString const& href);
    // The address of the link at the cursor, or empty.
    QString linkAtCursor() const;

protected:
    void insertFromMimeData(QMimeData const* source) override;
    // The menu without "Undo" and "Redo": the window's undo takes every change of the section in
    // order, and a document's own undo would step past it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTextCursor linkUnderCursor() const;
    void addSpellingEntries(QMenu* menu, QPoint const& pos);
    void acceptWord(QString const& word);

    std::shared_ptr<SpellChecker> m_checker;
    SpellingHighlighter* m_highlighter = nullptr;
    void removeLinks(QTextCursor const& selection);
};
