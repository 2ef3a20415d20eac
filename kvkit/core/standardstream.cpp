#include "standardstream.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// The console of the program that started this one, for a GUI program without streams of its
// own; null when there is none.
HANDLE parentConsole()
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return nullptr;
    HANDLE const console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    return isConsole(console) ? console : nullptr;
}

// Where `stream` shows on a console, or null when it leads to a file or a pipe. Asked once per
// stream: the standard handles stay what they are for the whole run.
HANDLE consoleOf(FILE* stream)
{
    auto const consoleFor = [](DWORD which) -> HANDLE {
        HANDLE const handle = ::GetStdHandle(which);
        if (isConsole(handle))
            return handle;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            static HANDLE const inherited = parentConsole();
            return inherited;
        }
        return nullptr;
    };
    static HANDLE const output = consoleFor(STD_OUTPUT_HANDLE);
    static HANDLE const error = consoleFor(STD_ERROR_HANDLE);
    return stream == stderr ? error : output;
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

} // namespace

void writeStandardText(FILE* stream, QString const& text)
{
#ifdef Q_OS_WIN
    if (HANDLE const console = consoleOf(stream)) {
        writeToConsole(console, text);
        return;
    }
#endif
    QByteArray const bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}
