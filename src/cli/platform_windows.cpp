#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/platform.h"

namespace varo::platform {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Output byte for byte, as on every platform: LF line ends, no CRLF.
const bool kBinaryStandardStreams = [] {
    _setmode(kStandardInput, _O_BINARY);
    _setmode(kStandardOutput, _O_BINARY);
    return true;
}();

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
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
    }
    return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void CloseFile(int fd) { _close(fd); }

long ReadSome(int fd, char* buffer, std::size_t size) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    return _read(fd, buffer, chunk);
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int n = _write(fd, bytes.data(), chunk);
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n == 0) return EIO;
        else if (errno != EINTR) return errno;
    }
    return 0;
}

int CloseOutput(int fd) {
    // A file's delayed write reports here; a pipe or a console has none.
    if (GetFileType(HandleOf(fd)) == FILE_TYPE_DISK && !FlushFileBuffers(HandleOf(fd))) return EIO;
    return _close(fd) != 0 ? errno : 0;
}

bool OutputTakesUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

CommandRun RunWithInput(const std::vector<std::string>& argv, std::string_view input) {
    CommandRun run;
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty()) line += ' ';
        line += arg;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return run;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) {
        CloseHandle(in_read), CloseHandle(in_write);
        return run;
    }
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = out_write;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process) != 0;
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (run.started) {
        // The text is small: written whole, then the answer read.
        DWORD written = 0;
        WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        CloseHandle(in_write);
        char buffer[1024];
        DWORD n = 0;
        while (ReadFile(out_read, buffer, sizeof buffer, &n, nullptr) && n > 0)
            if (run.output.size() < 4096) run.output.append(buffer, n);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exit_code = static_cast<int>(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        CloseHandle(in_write);
    }
    CloseHandle(out_read);
    return run;
}

std::vector<std::string> ShellCommand(const std::string& command_line) { return {"cmd.exe", "/c", command_line}; }

bool OnPath(const std::string& program) {
    char found[MAX_PATH];
    return SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr) != 0;
}

}  // namespace varo::platform
