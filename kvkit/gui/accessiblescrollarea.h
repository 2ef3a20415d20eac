#pragma once

#include "kvkitgui_export.h"

#include <QAccessibleWidget>

// What a screen reader finds in a scroll area: its viewport, the scroll bars that are shown and
// the corner widget, as Qt's own interface gives them, but a child asked for past them is none.
// A screen reader asks for children by a count it read before; meanwhile the scroll bars may
// have gone from view (the list of sections behind an opened section's tab), and Qt 5.15's own
// interface then reads past the end of its list and takes what lies there for a widget.
class KVKITGUI_EXPORT AccessibleScrollArea : public QAccessibleWidget {
public:
    explicit AccessibleScrollArea(QWidget* widget);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(QAccessibleInterface const* child) const override;

    // Makes every scroll area that Qt would give its own interface take this one; once is enough,
    // and before the scroll areas are made, as an object keeps the interface it was first given.
    static void install();

private:
    QWidgetList shownChildren() const;
};
