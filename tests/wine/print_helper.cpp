// Stand-in programs for the tests on Windows. Printing commands: `copy`
// writes its input to its output, `never` does not end, `leave` starts
// `hold` (which keeps the output open for a while) and ends at once, `jam`
// fails saying so in the console's code page, as Windows commands write.
// Named powershell.exe it stands in for PowerShell's Out-Printer: it keeps
// its command line and the file it was told to print beside itself
// (powershell-command.txt, powershell-printed.txt), or fails with what
// powershell-fails.txt there says. `lock FILE` holds the file open as a
// spreadsheet holds the plan it shows, letting no other program read it,
// until its input ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring SelfPath() {
    wchar_t self[MAX_PATH];
    return std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
}

std::wstring Folder() { return SelfPath().substr(0, SelfPath().find_last_of(L'\\') + 1); }

bool NamedPowerShell() { return _wcsicmp(SelfPath().substr(Folder().size()).c_str(), L"powershell.exe") == 0; }

std::string Utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file of "Get-Content -LiteralPath '...'", its quotes doubled inside.
std::wstring LiteralPathIn(const std::wstring& command) {
    const std::wstring opening = L"-LiteralPath '";
    std::size_t at = command.find(opening);
    if (at == std::wstring::npos) return {};
    std::wstring path;
    for (at += opening.size(); at < command.size(); ++at) {
        if (command[at] == L'\'' && at + 1 < command.size() && command[at + 1] == L'\'') path += command[++at];
        else if (command[at] == L'\'') break;
        else path += command[at];
    }
    return path;
}

int StandInForPowerShell() {
    const std::wstring command = GetCommandLineW();
    std::ofstream(std::filesystem::path(Folder() + L"powershell-command.txt"), std::ios::binary) << Utf8(command);
    const std::string fails = ReadAll(Folder() + L"powershell-fails.txt");
    if (!fails.empty()) {
        std::fputs(fails.c_str(), stderr);
        return 1;
    }
    std::ofstream(std::filesystem::path(Folder() + L"powershell-printed.txt"), std::ios::binary) << ReadAll(LiteralPathIn(command));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (NamedPowerShell()) return StandInForPowerShell();
    const char* mode = argc > 1 ? argv[1] : "copy";
    if (std::strcmp(mode, "never") == 0) {
        Sleep(INFINITE);
    } else if (std::strcmp(mode, "jam") == 0) {
        std::fputs("Jos\x82 M\x81ller: out of paper\r\n", stderr);  // code page 437
        return 1;
    } else if (std::strcmp(mode, "hold") == 0) {
        Sleep(15000);  // past what the tests that start it take for "at once"
    } else if (std::strcmp(mode, "lock") == 0 && argc > 2) {
        const HANDLE file = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 2;
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        CloseHandle(file);
    } else if (std::strcmp(mode, "leave") == 0) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string line = "\"" + std::string(self) + "\" hold";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 2;
        std::printf("left one running\n");
    } else {
        // Byte for byte, as a printing command takes what it is given.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) std::fwrite(buffer, 1, n, stdout);
    }
    return 0;
}
