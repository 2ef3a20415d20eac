/*
 * Sends key events straight to a widget, each carrying its character as the event's text because
 * the key code is unknown.
 */
#include "typetext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void typeText(QWidget* widget, QString const& text)
{
    for (QChar const c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // Delivered before the call returns, so an event on the stack is enough.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
