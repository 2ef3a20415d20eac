#pragma once

#include "kvkit_export.h"

#include <QString>

class QRegExpValidator;

// Input rules for names. The validators restrict what a line edit lets be typed; they have no
// parent and the caller owns them.

// Hyphens, Cyrillic а-я and А-Я (ё and Ё excluded), digits and spaces.
KVKIT_EXPORT QRegExpValidator* surnameValidator();
KVKIT_EXPORT QRegExpValidator* firstNameValidator();
// The characters of the surname validator plus Latin letters and the underscore.
KVKIT_EXPORT QRegExpValidator* userNameValidator();

// Whole-text checks; all three use the narrower rule of the surname validator.
KVKIT_EXPORT bool isValidSurname(QString const& text);
KVKIT_EXPORT bool isValidFirstName(QString const& text);
KVKIT_EXPORT bool isValidUserName(QString const& text);

// Whether `name` can serve unchanged as the name of one folder inside another on every
// platform the solutions are kept on: not blank, not "." or "..", no separator, no control
// character, nothing that Windows refuses (its reserved characters and device names, a
// trailing dot or space, more than 255 UTF-16 code units), no more than 255 bytes once encoded
// as a file name where the file system counts bytes (not on Windows), and no broken UTF-16.
KVKIT_EXPORT bool isPlainFolderName(QString const& name);
