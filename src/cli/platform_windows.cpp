// The command line's system calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/platform.h"
#include "cli/windows_text.h"

namespace varo::platform {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// A console shows UTF-16 as it is at any code page, where UTF-8 bytes
// would be read in its code page (437: "B├ñckerei").
int WriteToConsole(HANDLE console, std::string_view utf8) {
    const std::wstring text = Wide(utf8);
    // Old consoles take a few thousand characters a call; a pair of
    // surrogates is never split.
    constexpr std::size_t kMostAtOnce = 8192;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(kMostAtOnce, text.size() - at);
        if (at + size < text.size() && IS_HIGH_SURROGATE(text[at + size - 1])) --size;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(size), &written, nullptr)) return EIO;
        if (written == 0) return EIO;
        at += written;
    }
    return 0;
}

// Input byte for byte, as on every platform: a CRLF stays a CRLF.
const bool kBinaryStandardInput = [] {
    _setmode(kStandardInput, _O_BINARY);
    return true;
}();

// A failed call's error as the errno its message is said by. A full disk
// is said as such, where the C runtime's writes said "Bad file descriptor"
// once the disk had taken part of a write.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_INVALID_NAME: return EINVAL;
        default: return EIO;
    }
}

// A file or a pipe: every byte through WriteFile, whose error is the system's own.
int WriteToFile(HANDLE handle, std::string_view bytes) {
    constexpr std::size_t kMostAtOnce = 1u << 30;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
        if (!WriteFile(handle, bytes.data(), size, &written, nullptr)) return ErrnoOf(GetLastError());
        if (written == 0) return EIO;
        bytes.remove_prefix(written);
    }
    return 0;
}

// The name without a "\\?\" or "\\.\" in front, which hold a '?' of their own.
std::string_view WithoutDevicePrefix(std::string_view path) {
    for (std::string_view prefix : {"\\\\?\\", "\\\\.\\", "//?/", "//./"})
        if (path.starts_with(prefix)) return path.substr(prefix.size());
    return path;
}

}  // namespace

int StandardOutputProblem() {
    // A closed standard output would be taken by the next file opened.
    return HandleOf(kStandardOutput) == INVALID_HANDLE_VALUE ? EBADF : 0;
}

// By file identity: the volume and the file's index, as st_ino is not kept.
bool SameFile(int a, int b) {
    BY_HANDLE_FILE_INFORMATION fa{}, fb{};
    const HANDLE ha = HandleOf(a), hb = HandleOf(b);
    if (ha == INVALID_HANDLE_VALUE || hb == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(ha) != FILE_TYPE_DISK || GetFileType(hb) != FILE_TYPE_DISK) return false;
    if (!GetFileInformationByHandle(ha, &fa) || !GetFileInformationByHandle(hb, &fb)) return false;
    return fa.dwVolumeSerialNumber == fb.dwVolumeSerialNumber && fa.nFileIndexHigh == fb.nFileIndexHigh &&
           fa.nFileIndexLow == fb.nFileIndexLow;
}

int OpenForReading(const std::string& path) {
    // A folder is named as one, where Windows would say "Permission denied".
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
    }
    // Others may go on reading, writing or renaming it while it is read.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

// A spreadsheet holds the plan it has open so that nothing else may read
// it; cmd passes a wildcard on as it is, for the program to expand.
std::string OpenFailure(const std::string& path, int error) {
    if (error == EBUSY) return "in use by another program; close it there";
    if (WithoutDevicePrefix(path).find_first_of("*?") != std::string_view::npos)
        return "a wildcard is not expanded here; name one plan";
    return std::strerror(error);
}

void CloseFile(int fd) { _close(fd); }

long ReadSome(int fd, char* buffer, std::size_t size) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    return _read(fd, buffer, chunk);
}

int WriteAll(int fd, std::string_view bytes) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    return IsConsole(handle) ? WriteToConsole(handle, bytes) : WriteToFile(handle, bytes);
}

int CloseOutput(int fd) {
    // A file's delayed write reports here; a pipe or a console has none.
    if (GetFileType(HandleOf(fd)) == FILE_TYPE_DISK && !FlushFileBuffers(HandleOf(fd))) return EIO;
    return _close(fd) != 0 ? errno : 0;
}

bool OutputTakesUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool WritesWholeCharacters(int fd) { return IsConsole(HandleOf(fd)); }

bool ShownAsWritten(int fd) { return IsConsole(HandleOf(fd)); }

const std::string_view kErrorLineEnd = "\r\n";

// From the command line itself: argv has them in the ANSI code page, where
// a name in another script has become question marks.
std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return Utf8(value);
}

namespace {

// Runs on a thread of its own, while the plan's threads go on: the
// process ends here, at once, as _exit does on POSIX.
BOOL WINAPI SayAndEnd(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    WriteAll(kStandardError, std::string(kInterruptedLine) + std::string(kErrorLineEnd));
    TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT ? 130 : 131);
    return TRUE;
}

}  // namespace

// The process heap maps blocks of about half a megabyte and more on their
// own, and gives them back to the system when they are freed.
void GiveBackLargeBlocks() {}

// A process started with Ctrl-C ignored is not called for it: it stays so.
void EndOnInterrupt() { SetConsoleCtrlHandler(SayAndEnd, TRUE); }

const PlatformWords kWords{
    .display = "console window",
    .ascii_default = "outside code page 65001",
    .exit_codes = "1 a frequency or channel refused, a board unlike its record, or the console\n"
                  "gone; 2 a usage error, links the board does not have, a plan that cannot\n"
                  "be read or no console to run in; 129 when the window is closed; 130 after\n"
                  "Ctrl-C, 131 after Ctrl-Break.\n",
    .environment = "Environment: NO_COLOR, and VARO_PRINT: the command line, run by cmd, that\n"
                   "the settings screen's Ctrl-P prints through; without it, the default\n"
                   "printer (README.txt says how). The manual is varo-manual.txt, beside\n"
                   "varo.exe.\n",
    .not_interactive = "varo: the full screen needs the console: run varo.exe in a console window "
                       "(Windows Terminal, PowerShell, the Command Prompt) with neither input nor output redirected",
};

}  // namespace varo::platform
