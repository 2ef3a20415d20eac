#pragma once

#include <QApplication>

// The busy cursor for as long as the guard lives: a slow shared folder must not leave the window
// looking dead. Restored on every way out of the scope, so no message box is shown under it.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(BusyCursor const&) = delete;
    BusyCursor& operator=(BusyCursor const&) = delete;
};
