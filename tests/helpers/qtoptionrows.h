#pragma once

// The rows of a test that Qt's own options pass a program's early reading of its command line:
// a column "qtArguments" (QStringList) with the options as a user types them.
void addQtOptionRows();
