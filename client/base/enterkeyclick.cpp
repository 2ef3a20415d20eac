#include "enterkeyclick.h"

#include <QAbstractButton>
#include <QKeyEvent>

EnterKeyClick::EnterKeyClick(QAbstractButton* button)
    : QObject(button)
    , m_button(button)
{
    watch(button);
}

void EnterKeyClick::watch(QObject* widget)
{
    widget->installEventFilter(this);
}

bool EnterKeyClick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // A held key would otherwise log in and then answer the next form's fields.
    if (!key->isAutoRepeat())
        m_button->click();
    return true;
}
