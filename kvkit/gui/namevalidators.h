#pragma once

#include "kvkitgui_export.h"

class QRegExpValidator;

// Validators that restrict what a line edit lets be typed, by the patterns of validators.h; they
// have no parent and the caller owns them.

KVKITGUI_EXPORT QRegExpValidator* surnameValidator();
KVKITGUI_EXPORT QRegExpValidator* firstNameValidator();
KVKITGUI_EXPORT QRegExpValidator* userNameValidator();
