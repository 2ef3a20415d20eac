/*
 * Finds the menu and its entry by object name, not by visible text, and clicks the middle of the
 * rectangles that the bar and the menu report for them.
 */
#include "menudriver.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

void chooseFromMenu(QMainWindow* window, char const* menu, char const* action)
{
    auto* found = window->findChild<QMenu*>(QLatin1String(menu));
    QVERIFY2(found != nullptr, menu);
    QMenuBar* const bar = window->menuBar();
    // A menu can be the window's child without standing in its bar, and then has no title to
    // click.
    QVERIFY2(bar->actions().contains(found->menuAction()), menu);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(found->menuAction()).center());
    QTRY_VERIFY2(found->isVisible(), menu);
    QAction* entry = nullptr;
    for (QAction* candidate : found->actions())
        if (candidate->objectName() == QLatin1String(action))
            entry = candidate;
    QVERIFY2(entry != nullptr && entry->isEnabled(), action);
    QTest::mouseClick(found, Qt::LeftButton, {}, found->actionGeometry(entry).center());
}
