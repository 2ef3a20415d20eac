#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

ModalAnswerer::ModalAnswerer(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
}

void ModalAnswerer::answer(QMessageBox::StandardButton button)
{
    m_actions.append([this, button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            return false;
        AnsweredBox seen;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.buttons = box->standardButtons();
        seen.defaultButton
            = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        m_boxes.append(seen);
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
    m_actions.append([action](QWidget* widget) {
        action(widget);
        return true;
    });
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_actions.isEmpty() || modal == m_lastHandled)
        return;
    if (m_actions.first()(modal)) {
        m_lastHandled = modal;
        m_actions.removeFirst();
    }
    if (m_actions.isEmpty())
        m_timer.stop();
}
