#pragma once

#include "kvkit_export.h"

#include <QString>

#include <cstdio>

// Text for a program's standard output or standard error (`stream` is stdout or stderr).
// A stream that leads to a file or a pipe gets the text as UTF-8 bytes, lines ended as the C
// library's text mode ends them ("\r\n" on Windows). On Windows a stream that is a console (its
// handle answers GetConsoleMode) gets wide characters through WriteConsoleW, which the console
// shows whatever its code page: a Russian cmd.exe uses code page 866, where UTF-8 bytes or the
// ANSI code page's would come out as garbage. A GUI program has no standard streams of its own
// when started from a console; it writes to the console it was started from, if any.
KVKIT_EXPORT void writeStandardText(FILE* stream, QString const& text);
