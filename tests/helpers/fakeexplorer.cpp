// The stand-in for explorer.exe that FakeXdgOpen lays out on Windows: appends its command line
// (without the program's name) as one UTF-8 line to "explorer.calls" beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring const recordName = L"explorer.calls";

// What follows the program's name, which the line may give quoted.
std::wstring argumentsOf(std::wstring const& line)
{
    std::size_t end = 0;
    if (!line.empty() && line[0] == L'"')
        end = line.find(L'"', 1) == std::wstring::npos ? line.size() : line.find(L'"', 1) + 1;
    else
        end = line.find(L' ') == std::wstring::npos ? line.size() : line.find(L' ');
    while (end < line.size() && line[end] == L' ')
        ++end;
    return line.substr(end);
}

std::string utf8(std::wstring const& text)
{
    int const size
        = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

} // namespace

int main()
{
    wchar_t self[MAX_PATH];
    DWORD const length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    std::wstring record(self, length);
    record = record.substr(0, record.find_last_of(L'\\') + 1) + recordName;
    FILE* file = _wfopen(record.c_str(), L"ab");
    if (!file)
        return 1;
    std::string const line = utf8(argumentsOf(GetCommandLineW())) + "\n";
    bool const written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
