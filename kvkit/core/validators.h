#pragma once

#include "kvkit_export.h"

#include <QString>

class QRegExp;

// Input rules for names.

// Hyphens, Cyrillic а-я and А-Я (ё and Ё excluded), digits and spaces.
KVKIT_EXPORT QRegExp const& surnamePattern();
// The characters of the surname pattern plus Latin letters and the underscore.
KVKIT_EXPORT QRegExp const& userNamePattern();

// Whole-text checks; all three use the narrower rule of the surname pattern.
KVKIT_EXPORT bool isValidSurname(QString const& text);
KVKIT_EXPORT bool isValidFirstName(QString const& text);
KVKIT_EXPORT bool isValidUserName(QString const& text);

// Whether `name` can serve unchanged as the name of one folder inside another on every
// platform the solutions are kept on: not blank, not "." or "..", no separator, no control
// character, nothing that Windows refuses (its reserved characters and device names, a
// trailing dot or space, more than 255 UTF-16 code units), no more than 255 bytes once encoded
// as a file name where the file system counts bytes (not on Windows), and no broken UTF-16.
KVKIT_EXPORT bool isPlainFolderName(QString const& name);

// The longest start of `stem`, cut between whole characters and without the dots and spaces that
// end it after the cut, that followed by `suffix` is not longer than one file name may be on every
// platform (the length rule of isPlainFolderName); `stem` itself when it fits. Names made from
// another name and a suffix (a section file's name and ".kvsol", a folder and "_3") stay usable.
KVKIT_EXPORT QString fittedName(QString const& stem, QString const& suffix);
