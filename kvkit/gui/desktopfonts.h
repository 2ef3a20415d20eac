#pragma once

#include "kvkitgui_export.h"

// The forms name the Windows desktop fonts; elsewhere they are drawn with installed stand-ins.
// Call once, after the application object exists. Both programs call it.
KVKITGUI_EXPORT void substituteDesktopFonts();
