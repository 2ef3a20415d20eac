#pragma once

#include <QString>

// Whether `name` can be the name of one folder on the target platform: not empty, no separator,
// no character that Windows refuses, no trailing dot or space, no reserved device name.
bool canBeFolderName(QString const& name);
