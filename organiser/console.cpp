#include "console.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The console that `stream` shows on, or null when it leads to a file or a pipe.
HANDLE consoleBehind(FILE* stream)
{
    HANDLE const handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

// Asked once per stream: the standard handles stay what they are for the whole run.
HANDLE consoleOf(FILE* stream)
{
    static HANDLE const outputConsole = consoleBehind(stdout);
    static HANDLE const errorConsole = consoleBehind(stderr);
    return stream == stderr ? errorConsole : outputConsole;
}

// A console may take less than it was given at once.
void writeToConsole(HANDLE console, QString const& text)
{
    auto const* data = reinterpret_cast<wchar_t const*>(text.utf16());
    DWORD left = DWORD(text.size());
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteConsoleW(console, data, left, &written, nullptr) || written == 0)
            return;
        data += written;
        left -= written;
    }
}
#endif

void writeLine(FILE* stream, QString const& line)
{
#ifdef Q_OS_WIN
    if (HANDLE const console = consoleOf(stream)) {
        writeToConsole(console, line + QLatin1Char('\n'));
        return;
    }
#endif
    QByteArray const bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

} // namespace

// Standard output stays buffered, a report has thousands of lines; it is flushed before an error
// so that both streams on one console keep their order, and at exit by the C library.
void printLine(QString const& line)
{
    writeLine(stdout, line);
}

void printError(QString const& line)
{
    std::fflush(stdout);
    writeLine(stderr, line);
    std::fflush(stderr);
}

QString shownPath(QString const& path, QString const& base)
{
    // Most paths are built from the base itself: cutting it off needs no lookup.
    if (QDir::isAbsolutePath(path) && !base.endsWith(QLatin1Char('/')) && path.startsWith(base)
        && path.size() > base.size() + 1 && path.at(base.size()) == QLatin1Char('/')
        && path == QDir::cleanPath(path))
        return QDir::toNativeSeparators(path.mid(base.size() + 1));
    QString const absolute = QFileInfo(path).absoluteFilePath();
    QString const relative = QDir(base).relativeFilePath(absolute);
    bool const below = !relative.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(relative);
    return QDir::toNativeSeparators(below ? relative : absolute);
}
