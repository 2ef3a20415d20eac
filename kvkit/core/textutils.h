#pragma once

#include "kvkit_export.h"

#include <QString>

// `text` itself when it has fewer than `maxLength` characters; otherwise as many of its
// space-separated words as fit before `maxLength`, re-joined by single spaces, then "...".
KVKIT_EXPORT QString trim(QString const& text, int maxLength);
