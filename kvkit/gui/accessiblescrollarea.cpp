#include "accessiblescrollarea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QAccessibleInterface* scrollAreaInterface(QString const& className, QObject* object)
{
    // The classes Qt gives its own scroll area interface; subclasses with an interface of their
    // own (text edits, item views) are met under their own names first.
    bool const isScrollArea
        = className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea");
    auto* const area = qobject_cast<QAbstractScrollArea*>(object);
    if (!isScrollArea || area == nullptr)
        return nullptr;
    return new AccessibleScrollArea(area);
}

} // namespace

AccessibleScrollArea::AccessibleScrollArea(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Client)
{
}

void AccessibleScrollArea::install()
{
    // Asked before the factories installed earlier, Qt's own among them.
    QAccessible::installFactory(scrollAreaInterface);
}

QWidgetList AccessibleScrollArea::shownChildren() const
{
    auto const* area = static_cast<QAbstractScrollArea const*>(widget());
    QWidgetList children;
    if (QWidget* const viewport = area->viewport())
        children.append(viewport);
    // A scroll bar lies in a container of its own, which is the child.
    for (QScrollBar* const bar : { area->horizontalScrollBar(), area->verticalScrollBar() })
        if (bar != nullptr && bar->isVisible())
            children.append(bar->parentWidget());
    QWidget* const corner = area->cornerWidget();
    if (corner != nullptr && corner->isVisible())
        children.append(corner);
    return children;
}

int AccessibleScrollArea::childCount() const
{
    return shownChildren().size();
}

QAccessibleInterface* AccessibleScrollArea::child(int index) const
{
    QWidgetList const children = shownChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int AccessibleScrollArea::indexOfChild(QAccessibleInterface const* child) const
{
    if (child == nullptr || !child->isValid())
        return -1;
    return shownChildren().indexOf(qobject_cast<QWidget*>(child->object()));
}
