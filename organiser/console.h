#pragma once

#include <QString>

// The tool's exit statuses.
enum ExitStatus : int {
    AllWell = 0,
    ProblemsFound = 1,
    BadUsage = 2,
};

// One line of the tool's output on standard output, or on standard error, as writeStandardText
// writes it: UTF-8 to a file or a pipe, wide characters to a Windows console. Names and texts in
// it may come from archives and the shared folder: control characters (escape sequences, the
// bell, line breaks) and the marks that reverse text are shown as "\x1B" or "\u202E", never
// acted on, so the line stays one line and the terminal as it was.
void printLine(QString const& line);
void printError(QString const& line);

// The tool's own texts of several lines (the usage), one printLine or printError per line: their
// line breaks are meant, unlike those of a name from an archive.
void printText(QString const& text);
void printErrorText(QString const& text);

// `path` for a reader: relative to `base` when it lies below it, in the platform's separators.
QString shownPath(QString const& path, QString const& base);
