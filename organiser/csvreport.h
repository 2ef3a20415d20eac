#pragma once

#include "report.h"

#include <QString>

// The overview as a table for a spreadsheet: UTF-8 with a byte-order mark (so that spreadsheet
// programs on Windows read the Cyrillic right), fields separated by semicolons as the Russian
// locale's list separator, lines ended by CR LF. A field holding a semicolon, a comma, a tab, a
// quote or a line end is quoted, so that a reader splitting on commas too keeps it whole. No
// "sep=" line: LibreOffice takes it for a row of data. With `withAnswers`, two columns per case
// at the end: its name and the learner's answer as plain text (a draft marked as such). False
// when the file could not be written.
bool writeCsvReport(Report const& report, QString const& path, bool withAnswers = false);
