#pragma once

#include <QString>

class QWidget;

// Types `text` into `widget` one key press and release per character, as a keyboard layout
// would deliver it. QTest::keyClicks handles only Latin-1, and Cyrillic input must reach
// the widget's validator the same way a user's does.
void typeText(QWidget* widget, QString const& text);
