#pragma once

class QMainWindow;

// Chooses an entry of a window's menu bar as a user does with the mouse: clicks the menu's title
// in the bar, then the entry in the menu that opens. Fails the test when either is missing or
// disabled. A modal box the entry opens must be answered (ModalAnswerer) before this returns.
void chooseFromMenu(QMainWindow* window, char const* menu, char const* action);
