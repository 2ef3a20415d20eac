#pragma once

#include <QString>

// The tool's exit statuses.
enum ExitStatus : int {
    AllWell = 0,
    ProblemsFound = 1,
    BadUsage = 2,
};

// One line of the tool's output on standard output, or on standard error. A stream that leads to
// a file or a pipe gets the line as UTF-8 bytes, ended as the C library's text mode ends a line
// ("\r\n" on Windows, "\n" elsewhere). A stream that is a Windows console (its handle answers
// GetConsoleMode) is written in wide characters through WriteConsoleW, which the console shows as
// they are whatever its code page: a Russian cmd.exe shows code page 866, where UTF-8 bytes would
// come out as garbage.
void printLine(QString const& line);
void printError(QString const& line);

// `path` for a reader: relative to `base` when it lies below it, in the platform's separators.
QString shownPath(QString const& path, QString const& base);
