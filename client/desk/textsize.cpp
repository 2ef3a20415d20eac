/*
 * Keeps one text size, a percentage in the user's preferences, and applies it to the registered
 * text widgets. Menu entries, shortcuts and Ctrl+wheel all end in setPercent, which bounds and
 * stores the value and then emits changed; each TextSizeControl answers by applying the size to
 * its texts again. Fonts are computed from the unscaled font remembered on the widget, while sizes
 * stated inside a browser's document are multiplied by the ratio of the new percentage to the one
 * last applied.
 */
#include "textsize.h"

#include "answersdocument.h"
#include "userpreferences.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

// Both values are kept on the widget itself, so a text added a second time, even to another
// control, keeps its original font and its last percentage.
char const ownFontProperty[] = "textSizeOwnFont";
char const appliedPercentProperty[] = "textSizeAppliedPercent";

// The sizes that Ctrl+plus and Ctrl+minus step through.
std::array<int, 12> const steps { 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300 };

QString sizeMenuTitle()
{
    return QCoreApplication::translate("TextSize", "Размер текста");
}
QString enlargeText()
{
    return QCoreApplication::translate("TextSize", "Крупнее");
}
QString shrinkText()
{
    return QCoreApplication::translate("TextSize", "Мельче");
}
QString resetText()
{
    return QCoreApplication::translate("TextSize", "Обычный размер");
}

// On many keyboards plus is Shift with the equals key, so Ctrl+= lets the user enlarge without
// Shift.
QList<QKeySequence> const enlargeKeys { QKeySequence(Qt::CTRL | Qt::Key_Plus),
    QKeySequence(Qt::CTRL | Qt::Key_Equal) };
QList<QKeySequence> const shrinkKeys { QKeySequence(Qt::CTRL | Qt::Key_Minus) };
QList<QKeySequence> const resetKeys { QKeySequence(Qt::CTRL | Qt::Key_0) };

TextSizeNotifier& theNotifier()
{
    static TextSizeNotifier notifier;
    return notifier;
}

QAction* makeAction(QString const& text, QList<QKeySequence> const& keys, QObject* parent, void (*step)())
{
    auto* action = new QAction(text, parent);
    action->setShortcuts(keys);
    QObject::connect(action, &QAction::triggered, action, [step] { step(); });
    return action;
}

qreal scaled(qreal size, qreal ratio)
{
    // The floor keeps a size usable after strong shrinking: 1.5 at a ratio of 0.5 gives 1, not
    // 0.75.
    return qMax<qreal>(1, size * ratio);
}

// Multiplies the sizes a document states itself; the others follow the widget's font.
void scaleFontSizes(QTextDocument* document, qreal ratio)
{
    // Changing formats marks the document as modified; the flag is put back at the end, since
    // scaling is not an edit.
    bool const modified = document->isModified();
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment const fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            bool const hasPoints = format.hasProperty(QTextFormat::FontPointSize);
            bool const hasPixels = format.hasProperty(QTextFormat::FontPixelSize);
            // Text without a size of its own must stay without one, or it would stop following the
            // widget's font.
            if (!hasPoints && !hasPixels)
                continue;
            if (hasPoints)
                format.setFontPointSize(scaled(format.fontPointSize(), ratio));
            if (hasPixels)
                format.setProperty(QTextFormat::FontPixelSize,
                    qRound(scaled(format.intProperty(QTextFormat::FontPixelSize), ratio)));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // The format is the fragment's own with just the sizes changed, so bold, colour and
            // links survive the replacement.
            cursor.setCharFormat(format);
        }
    }
    document->setModified(modified);
}

} // namespace

namespace TextSize {

int percent()
{
    return userPreferences().textSize;
}

void setPercent(int newPercent)
{
    int const bounded = qBound(UserPreferences::minTextSize, newPercent, UserPreferences::maxTextSize);
    // An unchanged value neither writes the preferences nor makes the texts update.
    if (bounded == percent())
        return;
    // Must be stored before the signal goes out, because the receivers read the new value through
    // percent().
    userPreferences().textSize = bounded;
    // The size holds for the run even when it cannot be kept.
    userPreferences().write();
    emit theNotifier().changed();
}

void enlarge()
{
    // The first step strictly above the current size, so 100 goes to 110 and so does 105; at 300
    // nothing happens. The search relies on the steps being in ascending order.
    auto const next = std::upper_bound(steps.begin(), steps.end(), percent());
    if (next != steps.end())
        setPercent(*next);
}

void shrink()
{
    // The first step not below the current size, of which the one before is taken: 100 goes to 90,
    // and 105 finds 110 and goes to 100. At 50 there is no step before it.
    auto const next = std::lower_bound(steps.begin(), steps.end(), percent());
    if (next != steps.begin())
        setPercent(*(next - 1));
}

void reset()
{
    setPercent(UserPreferences::defaultTextSize);
}

TextSizeNotifier* notifier()
{
    return &theNotifier();
}

void addMenuTo(QMenu* menu)
{
    QMenu* const sizes = menu->addMenu(sizeMenuTitle());
    // The actions belong to the submenu and are deleted with it, so each menu gets its own set.
    sizes->addAction(makeAction(enlargeText(), enlargeKeys, sizes, enlarge));
    sizes->addAction(makeAction(shrinkText(), shrinkKeys, sizes, shrink));
    sizes->addAction(makeAction(resetText(), resetKeys, sizes, reset));
}

QFont ownFont(QWidget const* text)
{
    QVariant const own = text->property(ownFontProperty);
    // For a registered text this is the font before scaling; for others the current font is the
    // best known.
    return own.isValid() ? own.value<QFont>() : text->font();
}

void clearFontSizes(QTextDocument* document)
{
    ::clearFontSizes(document);
}

} // namespace TextSize

TextSizeControl::TextSizeControl(QWidget* area)
    : QObject(area)
{
    // Active wherever the focus is inside the area, so every page of one form answers them.
    for (QAction* action : { makeAction(enlargeText(), enlargeKeys, area, TextSize::enlarge),
             makeAction(shrinkText(), shrinkKeys, area, TextSize::shrink),
             makeAction(resetText(), resetKeys, area, TextSize::reset) }) {
        // With the default window-wide context, two areas in one window would claim the same keys,
        // and Qt treats such a shortcut as ambiguous instead of triggering it.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        area->addAction(action);
    }
    connect(TextSize::notifier(), &TextSizeNotifier::changed, this, &TextSizeControl::applyToAll);
}

void TextSizeControl::addText(QWidget* text)
{
    // Recorded once only: at a second call the font may already be scaled, and taking it as the
    // original would scale it twice.
    if (!text->property(ownFontProperty).isValid()) {
        text->setProperty(ownFontProperty, text->font());
        text->setProperty(appliedPercentProperty, UserPreferences::defaultTextSize);
    }
    m_texts.append(text);
    text->installEventFilter(this);
    // A text edit receives wheel and context menu events through its viewport, so that is watched
    // as well.
    if (auto* edit = qobject_cast<QTextEdit*>(text))
        edit->viewport()->installEventFilter(this);
    apply(text);
}

void TextSizeControl::addTextsOf(QWidget* page)
{
    // The search goes through all nested children and finds browsers too, as QTextBrowser is a
    // QTextEdit; texts created later must be added separately.
    for (QTextEdit* edit : page->findChildren<QTextEdit*>())
        addText(edit);
}

void TextSizeControl::applyToAll()
{
    for (QPointer<QWidget> const& text : qAsConst(m_texts))
        if (text)
            apply(text);
}

void TextSizeControl::apply(QWidget* text)
{
    int const newPercent = TextSize::percent();
    int const applied = text->property(appliedPercentProperty).toInt();
    // Also keeps a repeated call from multiplying the document's sizes again.
    if (newPercent == applied)
        return;
    QFont font = TextSize::ownFont(text);
    // Starting from the original avoids piled-up rounding: a 10 point font is 15 at 150 and 20 at
    // 200. A size of 12 stated in a browser's document becomes 18, then 24 through the ratio
    // 200/150.
    font.setPointSizeF(font.pointSizeF() * newPercent / 100.0);
    text->setFont(font);
    // The documents shown keep the sizes they state, relative to the size chosen; the answer
    // editor states none (clearFontSizes).
    if (auto* browser = qobject_cast<QTextBrowser*>(text))
        scaleFontSizes(browser->document(), qreal(newPercent) / applied);
    text->setProperty(appliedPercentProperty, newPercent);
}

// Leads from the object an event arrived at, the text or its viewport, back to the registered
// text; null for anything else.
QWidget* TextSizeControl::textOf(QObject* watched) const
{
    for (QPointer<QWidget> const& text : m_texts) {
        if (!text)
            continue;
        if (text == watched)
            return text;
        auto* edit = qobject_cast<QTextEdit*>(text.data());
        if (edit != nullptr && edit->viewport() == watched)
            return text;
    }
    return nullptr;
}

bool TextSizeControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the wheel goes on to scroll the text as usual.
        if (!(wheel->modifiers() & Qt::ControlModifier) || textOf(watched) == nullptr)
            return QObject::eventFilter(watched, event);
        int const delta = wheel->angleDelta().y();
        // One event moves one step, whatever the size of its delta.
        if (delta > 0)
            TextSize::enlarge();
        else if (delta < 0)
            TextSize::shrink();
        // Taken even when the delta is zero: passed on, Ctrl+wheel in a read-only text edit would
        // start Qt's own zoom beside the stored percentage.
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        QWidget* const text = textOf(watched);
        // A text with another policy shows its own menu, as the answer editor does under
        // AnswerSpelling, which adds the size entries itself.
        if (text == nullptr || text->contextMenuPolicy() != Qt::DefaultContextMenu)
            return QObject::eventFilter(watched, event);
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        showMenu(text, menuEvent->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TextSizeControl::showMenu(QWidget* text, QPoint const& globalPos)
{
    QMenu* menu = nullptr;
    if (auto* edit = qobject_cast<QTextEdit*>(text)) {
        // The standard menu wants the point in the document, past the scrolled-off part.
        QPoint const inDocument = edit->viewport()->mapFromGlobal(globalPos)
            + QPoint(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
        menu = edit->createStandardContextMenu(inDocument);
        menu->addSeparator();
    } else {
        menu = new QMenu(text);
    }
    TextSize::addMenuTo(menu);
    // popup() returns at once and the caller owns the standard menu, so the menu has to delete
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
