#pragma once

#include <QString>

// The tool's exit statuses.
enum ExitStatus : int {
    AllWell = 0,
    ProblemsFound = 1,
    BadUsage = 2,
};

// One line of the tool's output on standard output, or on standard error, as writeStandardText
// writes it: UTF-8 to a file or a pipe, wide characters to a Windows console.
void printLine(QString const& line);
void printError(QString const& line);

// `path` for a reader: relative to `base` when it lies below it, in the platform's separators.
QString shownPath(QString const& path, QString const& base);
