/*
 * Answers modal boxes from a timer, because the code that opens one usually blocks in the box's
 * own event loop, where timers still fire. Answers are therefore queued before the box opens. Each
 * poll offers the active modal widget to the first queued action, which leaves the queue only when
 * it returns true, so boxes are met in the order of the answers. Message boxes are recorded in
 * m_boxes as they looked before the answer.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <utility>

ModalAnswerer::ModalAnswerer(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

namespace {

AnsweredBox seenOn(QMessageBox* box)
{
    AnsweredBox seen;
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.buttons = box->standardButtons();
    // This is the default set on the box; isDefault() below is the state of the button itself,
    // which can move with the focus between autoDefault buttons.
    seen.defaultButton
        = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    for (QAbstractButton* button : box->buttons()) {
        auto* pushButton = qobject_cast<QPushButton*>(button);
        if (pushButton == nullptr)
            continue;
        QMessageBox::StandardButton const which = box->standardButton(pushButton);
        seen.buttonTexts.insert(which, pushButton->text());
        if (pushButton->isDefault())
            seen.shownDefault |= which;
        if (pushButton->autoDefault())
            seen.shownAutoDefault |= which;
        if (pushButton->hasFocus())
            seen.focused = which;
    }
    return seen;
}

// Where the keyboard sends a key: the focused widget of the box, or the box itself.
QWidget* keyTarget(QMessageBox* box)
{
    QWidget* const focused = QApplication::focusWidget();
    return focused != nullptr && focused->window() == box ? focused : box;
}

// Keys go where a user's keys would: to the focused button of the active box. A window manager
// activates a new modal box; the offscreen platform may leave an earlier window active instead.
void activate(QMessageBox* box)
{
    if (QTest::qWaitFor([box] { return box->isActiveWindow(); }, 200))
        return;
    box->activateWindow();
    (void)QTest::qWaitFor([box] { return box->isActiveWindow(); }, 1000);
}

} // namespace

void ModalAnswerer::answer(QMessageBox::StandardButton button)
{
    queue(button, {});
}

void ModalAnswerer::answerAfterReturn(QMessageBox::StandardButton button)
{
    // The keypad's Enter is sent only if Return left the box open. If neither closes it,
    // openAfterKeys is true and the button is clicked.
    queue(button, { { Qt::Key_Return, Qt::NoModifier }, { Qt::Key_Enter, Qt::KeypadModifier } });
}

void ModalAnswerer::answerWithEscape()
{
    // NoButton matches no button, so a box that stays open after Escape is closed with reject().
    queue(QMessageBox::NoButton, { { Qt::Key_Escape, Qt::NoModifier } });
}

void ModalAnswerer::queue(
    QMessageBox::StandardButton button, QList<QPair<int, Qt::KeyboardModifiers>> const& keys)
{
    m_actions.append([this, button, keys](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Another kind of modal widget leaves the action queued for a later poll.
        if (!box)
            return false;
        if (!keys.isEmpty())
            activate(box);
        // Taken before the keys, which may close the box or change it.
        AnsweredBox seen = seenOn(box);
        for (auto const& key : keys)
            if (box->isVisible())
                QTest::keyClick(keyTarget(box), Qt::Key(key.first), key.second);
        seen.openAfterKeys = box->isVisible();
        m_boxes.append(seen);
        if (!box->isVisible())
            return true;
        QAbstractButton* pressed = box->button(button);
        if (pressed)
            pressed->click();
        else
            box->reject();
        return true;
    });
    m_timer.start();
}

void ModalAnswerer::handleDialog(std::function<void(QWidget*)> action)
{
    // Always counts as handled, so the action is spent on the first modal widget that comes,
    // whatever its type.
    m_actions.append([action](QWidget* widget) {
        action(widget);
        return true;
    });
    m_timer.start();
}

void ModalAnswerer::handleDialogIf(std::function<bool(QWidget*)> action)
{
    // Asked again at each poll until it returns true, so the action must bear repeated calls with
    // widgets it does not want.
    m_actions.append(std::move(action));
    m_timer.start();
}

void ModalAnswerer::chooseFile(QString const& path, ShownFileDialog* shown)
{
    // The dialog is handled later, so `shown`, unless null, must live until then.
    handleDialog([path, shown](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr) {
            // Closed so that the wrong dialog does not block the test.
            widget->close();
            return;
        }
        // Read before selectFile changes the selection.
        if (shown != nullptr)
            *shown = { dialog->windowTitle(), dialog->selectedFiles() };
        dialog->selectFile(path);
        // Called by name because accept is protected in QFileDialog, and queued so that poll
        // finishes its bookkeeping before the dialog closes.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A handled box can still be the active one at the next tick; without the last check it would
    // use up the answer meant for the next box.
    if (!modal || !modal->isVisible() || m_actions.isEmpty() || modal == m_lastHandled)
        return;
    if (m_actions.first()(modal)) {
        m_lastHandled = modal;
        m_actions.removeFirst();
    }
    if (m_actions.isEmpty())
        m_timer.stop();
}
