#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QAccessibleInterface;
class QWidget;

// What a screen reader finds wrong under `root` in the accessible tree: every shown, focusable object
// without a name, and every one whose role says nothing (a filler, a client area, no role), each
// as "role path", the path made of the object names up to `root`. A widget whose focus goes to
// its focus proxy (a tab widget's to its tab bar) is not itself counted.
QStringList unnamedFocusableObjects(QWidget* root);

// Asks every object of the accessible tree under `root` what a screen reader asks (name, role,
// state, its place in its parent, its children) each time the event loop runs, for as long as
// it lives.
class AccessibleTreeWalker : public QObject {
public:
    explicit AccessibleTreeWalker(QObject* root);
    int walks() const { return m_walks; }
    int visited() const { return m_visited; }

private:
    void walk();
    void visit(QAccessibleInterface* iface, int depth);

    QObject* m_root;
    QTimer m_timer;
    int m_walks = 0;
    int m_visited = 0;
};
