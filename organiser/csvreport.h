#pragma once

#include "report.h"

#include <QString>

// The overview as a table for a spreadsheet: UTF-8 with a byte-order mark (so that spreadsheet
// programs on Windows read the Cyrillic right), fields separated by semicolons as the Russian
// locale's list separator, lines ended by CR LF. False when the file could not be written.
bool writeCsvReport(Report const& report, QString const& path);
