#pragma once

#include <QObject>

class QAbstractButton;

// Makes Return and the keypad's Enter in the watched widgets press `button` exactly as a click
// does: nothing while the button is disabled. A plain form has no default button for these keys,
// and a push button there takes only Space.
class EnterKeyClick : public QObject {
    Q_OBJECT

public:
    // Owned by `button`.
    explicit EnterKeyClick(QAbstractButton* button);

    void watch(QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_button;
};
