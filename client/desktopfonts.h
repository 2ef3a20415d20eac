#pragma once

// The forms name the Windows desktop fonts; elsewhere they are drawn with installed stand-ins.
// Call once, after the application object exists.
void substituteDesktopFonts();
