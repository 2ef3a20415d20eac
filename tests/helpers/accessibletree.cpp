/*
 * Walks Qt's accessible tree for two purposes: once, to list what a screen reader could not
 * announce, and over and over from a timer, to put a screen reader's questions while a program is
 * at work. Both walks go depth first, skip null and invalid interfaces and stop at the same depth.
 */
#include "accessibletree.h"

#include <QAccessible>
#include <QWidget>

namespace {

// Deep enough for every form of the programs, and a stop for a tree that loops.
int const maxDepth = 60;

QString pathOf(QAccessibleInterface* iface, QWidget* root)
{
    QStringList names;
    // The path is gathered from the object upwards, without the root; an object with no name is
    // given by its class.
    for (QObject* object = iface->object(); object != nullptr && object != root; object = object->parent())
        names.prepend(object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                     : object->objectName());
    // Parts such as the items of a view may have no QObject of their own, so they are placed by
    // their parent.
    if (iface->object() == nullptr)
        names.append(
            QStringLiteral("(child of %1)").arg(iface->parent() ? pathOf(iface->parent(), root) : QString()));
    return names.join(QLatin1Char('/'));
}

bool saysNothing(QAccessible::Role role)
{
    // What the desktop's bridge shows as a filler or panel.
    return role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane;
}

void collect(QAccessibleInterface* iface, QWidget* root, int depth, QStringList& found)
{
    if (iface == nullptr || !iface->isValid() || depth > maxDepth)
        return;
    // A widget with a focus proxy hands the focus on: the proxy is the one to be named.
    auto* const widget = qobject_cast<QWidget*>(iface->object());
    bool const handsFocusOn = widget != nullptr && widget->focusProxy() != nullptr;
    QAccessible::State const state = iface->state();
    // One object can be reported twice, for its missing name and for its role.
    if (state.focusable && !state.invisible && !handsFocusOn) {
        QString const role = QString::number(iface->role(), 16);
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            found.append(QStringLiteral("unnamed 0x%1 %2").arg(role, pathOf(iface, root)));
        if (saysNothing(iface->role()))
            found.append(QStringLiteral("no role 0x%1 %2").arg(role, pathOf(iface, root)));
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), root, depth + 1, found);
}

} // namespace

QStringList unnamedFocusableObjects(QWidget* root)
{
    QStringList found;
    collect(QAccessible::queryAccessibleInterface(root), root, 0, found);
    return found;
}

AccessibleTreeWalker::AccessibleTreeWalker(QObject* root)
    : m_root(root)
{
    connect(&m_timer, &QTimer::timeout, this, &AccessibleTreeWalker::walk);
    // A timer of zero fires whenever the event loop has nothing else to do. The root is kept as a
    // plain pointer, so it must outlive the walker.
    m_timer.start(0);
}

void AccessibleTreeWalker::walk()
{
    ++m_walks;
    visit(QAccessible::queryAccessibleInterface(m_root), 0);
}

void AccessibleTreeWalker::visit(QAccessibleInterface* iface, int depth)
{
    if (iface == nullptr || !iface->isValid() || depth > maxDepth)
        return;
    ++m_visited;
    // The answers are dropped: what matters is that they can be asked for at this moment.
    iface->text(QAccessible::Name);
    iface->role();
    iface->state();
    if (QAccessibleInterface* const parent = iface->parent())
        parent->indexOfChild(iface);
    int const count = iface->childCount();
    for (int i = 0; i < count; ++i)
        visit(iface->child(i), depth + 1);
}
