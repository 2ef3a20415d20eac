#pragma once

#include <QDialogButtonBox>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// What a modal message box showed before the test answered it.
struct AnsweredBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // The text each button showed.
    QMap<QMessageBox::StandardButton, QString> buttonTexts;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The push buttons as the box showed them: default ones (which Return would press) and
    // auto-default ones (which would become default on focus).
    QMessageBox::StandardButtons shownDefault;
    QMessageBox::StandardButtons shownAutoDefault;
    // The button that had the keyboard focus, NoButton for none.
    QMessageBox::StandardButton focused = QMessageBox::NoButton;
    // Whether the box was still open after the keys pressed before the answer (if any).
    bool openAfterKeys = true;
};

// What a file dialog showed before the test chose a file in it.
struct ShownFileDialog {
    QString caption;
    QStringList proposed;
};

// Answers the modal message boxes the code under test shows, one per queued answer: it polls for
// the active modal widget, records what it showed and presses the wanted button.
class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    explicit ModalAnswerer(QObject* parent = nullptr);

    // Queue the button for the next message box; boxes are answered in the order queued.
    void answer(QMessageBox::StandardButton button);
    // The same, after pressing Return and the keypad's Enter as a user typing in a form would;
    // when one of them closes the box, that was its answer and `button` is not pressed.
    void answerAfterReturn(QMessageBox::StandardButton button);
    // Answers the next message box by pressing Escape (and closes it if that did not).
    void answerWithEscape();
    // Queue an action on the next modal dialog of any kind (a file dialog, say); it must close it.
    void handleDialog(std::function<void(QWidget*)> action);
    // The same for an action that takes only the dialog it is meant for and gives false for any
    // other modal widget, which it leaves alone: a form opened beside a window (QDialog::open) is
    // modal too, and is the active one until the dialog the action waits for shows.
    void handleDialogIf(std::function<bool(QWidget*)> action);

    // Answers the next modal dialog, a file dialog, by choosing `path` in it, first noting in
    // `shown` (unless null, and it must outlive the answer) what it showed; any other dialog is
    // closed.
    void chooseFile(QString const& path, ShownFileDialog* shown = nullptr);

    QList<AnsweredBox> const& boxes() const { return m_boxes; }
    int pending() const { return m_actions.size(); }

private:
    void queue(QMessageBox::StandardButton button, QList<QPair<int, Qt::KeyboardModifiers>> const& keys);
    void poll();

    QTimer m_timer;
    QList<std::function<bool(QWidget*)>> m_actions;
    QList<AnsweredBox> m_boxes;
    QPointer<QWidget> m_lastHandled;
};
