#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QTextDocument;
class QWidget;

// One text size for the texts of every section page (the documents, the answer editor, the
// instruction), as a percentage of each text's own size: the logged-in user's choice, kept in
// their preferences.
class TextSizeNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

namespace TextSize {

int percent();
// Every registered text follows at once; the user's preferences keep it.
void setPercent(int percent);
void enlarge();
void shrink();
void reset();

// Emits changed() after every change of the size.
TextSizeNotifier* notifier();

// "Размер текста" with "Крупнее", "Мельче" and "Обычный размер", for a context menu.
void addMenuTo(QMenu* menu);

// The font `text` has at 100 %, before any size was applied to it.
QFont ownFont(QWidget const* text);

// Takes the explicit font sizes out of a document, so that it is shown at its editor's size.
void clearFontSizes(QTextDocument* document);

} // namespace TextSize

// Sizes the texts of one area (a training form with its pages): Ctrl+plus, Ctrl+minus and Ctrl+0
// anywhere in it, Ctrl with the wheel over a text, and the size entries in the texts' context
// menus (an editor with a context menu of its own adds them itself, addMenuTo).
class TextSizeControl : public QObject {
    Q_OBJECT

public:
    // Owned by `area`.
    explicit TextSizeControl(QWidget* area);

    // A document view, an editor or a label, from now on at the current size.
    void addText(QWidget* text);
    // Every document view and editor inside `page`.
    void addTextsOf(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void applyToAll();

private:
    void apply(QWidget* text);
    QWidget* textOf(QObject* watched) const;
    void showMenu(QWidget* text, QPoint const& globalPos);

    QList<QPointer<QWidget>> m_texts;
};
