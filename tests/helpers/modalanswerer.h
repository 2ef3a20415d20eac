#pragma once

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

// What a modal message box showed before the test answered it.
struct AnsweredBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the modal message boxes the code under test shows, one per queued answer: it polls for
// the active modal widget, records what it showed and presses the wanted button.
class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    explicit ModalAnswerer(QObject* parent = nullptr);

    // Queue the button for the next message box; boxes are answered in the order queued.
    void answer(QMessageBox::StandardButton button);
    // Queue an action on the next modal dialog of any kind (a file dialog, say); it must close it.
    void handleDialog(std::function<void(QWidget*)> action);

    QList<AnsweredBox> const& boxes() const { return m_boxes; }
    int pending() const { return m_actions.size(); }

private:
    void poll();

    QTimer m_timer;
    QList<std::function<bool(QWidget*)>> m_actions;
    QList<AnsweredBox> m_boxes;
    QPointer<QWidget> m_lastHandled;
};
