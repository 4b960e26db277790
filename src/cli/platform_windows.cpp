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
#include <mutex>
#include <thread>

#include "cli/platform.h"

namespace varo::platform {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The program's text is UTF-8; Windows's own calls take UTF-16.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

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
                   "the settings screen's Ctrl-P prints through (README.txt says how). The\n"
                   "manual is varo-manual.txt, beside varo.exe.\n",
    .not_interactive = "varo: the full screen needs the console: run varo.exe in a console window "
                       "(Windows Terminal, PowerShell, the Command Prompt) with neither input nor output redirected",
};

namespace {

constexpr std::size_t kMostOutputKept = 4096;
constexpr DWORD kPipeBuffer = 64 * 1024;

// One end of a pipe for the command: the command's end inheritable, the
// program's end opened for overlapped I/O, so that one thread can wait on
// the process, both pipes, the time limit and the caller at once (an
// anonymous pipe blocks its reader for as long as anything holds the other
// end). `inbound`: the program reads.
struct PipeEnds {
    HANDLE ours = INVALID_HANDLE_VALUE;
    HANDLE theirs = INVALID_HANDLE_VALUE;
};

PipeEnds MakePipe(bool inbound) {
    PipeEnds ends;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    for (int attempt = 0; attempt < 16 && ends.ours == INVALID_HANDLE_VALUE; ++attempt) {
        const std::string name = "\\\\.\\pipe\\varo-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(now.QuadPart + attempt) + (inbound ? "-out" : "-in");
        ends.ours = CreateNamedPipeA(name.c_str(),
                                     (inbound ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) | FILE_FLAG_OVERLAPPED |
                                         FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                     kPipeBuffer, kPipeBuffer, 0, nullptr);
        if (ends.ours == INVALID_HANDLE_VALUE) continue;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        ends.theirs = CreateFileA(name.c_str(), inbound ? GENERIC_WRITE : GENERIC_READ, 0, &inherit, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ends.theirs == INVALID_HANDLE_VALUE) {
            CloseHandle(ends.ours);
            ends.ours = INVALID_HANDLE_VALUE;
        }
    }
    return ends;
}

void CloseEnd(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// An overlapped read or write with its own event.
struct Transfer {
    Transfer() { overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Transfer() { CloseHandle(overlapped.hEvent); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    OVERLAPPED overlapped{};
    bool pending = false;
};

// The command in a job object: one thread waits on its process, its
// pipes, its time limit and the caller's cancel; the job stops the command
// with all it started, and (killed when its last handle closes) ends them
// with the program however the program ends, the window closed included.
class WindowsCommand final : public RunningCommand {
public:
    WindowsCommand(PROCESS_INFORMATION process, HANDLE job, HANDLE to, HANDLE from, std::string input,
                   std::chrono::milliseconds time_limit, std::function<void()> ended)
        : process_(process), job_(job), to_(to), from_(from), input_(std::move(input)),
          time_limit_ms_(static_cast<DWORD>(time_limit.count())), ended_(std::move(ended)),
          thread_(&WindowsCommand::Supervise, this) {}

    ~WindowsCommand() override {
        SetEvent(cancel_);
        thread_.join();
        CloseHandle(cancel_);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        if (job_ != nullptr) CloseHandle(job_);
    }

    std::optional<CommandRun> Result() override {
        const std::lock_guard lock(mutex_);
        return result_;
    }

private:
    void Stop() {
        if (job_ == nullptr || !TerminateJobObject(job_, 1)) TerminateProcess(process_.hProcess, 1);
    }

    // Starts the next read or write unless one is under way; false once the
    // pipe is done with.
    void StartSend(Transfer& t) {
        if (t.pending || to_ == INVALID_HANDLE_VALUE) return;
        if (sent_ >= input_.size()) return CloseEnd(to_);
        ResetEvent(t.overlapped.hEvent);
        const DWORD size = static_cast<DWORD>(input_.size() - sent_);
        if (WriteFile(to_, input_.data() + sent_, size, nullptr, &t.overlapped) || GetLastError() == ERROR_IO_PENDING)
            t.pending = true;
        else
            CloseEnd(to_);
    }

    void StartGather(Transfer& t) {
        if (t.pending || from_ == INVALID_HANDLE_VALUE) return;
        ResetEvent(t.overlapped.hEvent);
        if (ReadFile(from_, buffer_, sizeof buffer_, nullptr, &t.overlapped) || GetLastError() == ERROR_IO_PENDING)
            t.pending = true;
        else
            CloseEnd(from_);
    }

    // Takes a finished transfer's bytes; false while it is still under way.
    bool Finish(Transfer& t, HANDLE& pipe, bool wait, DWORD& n) {
        n = 0;
        if (!t.pending) return false;
        if (!GetOverlappedResult(pipe, &t.overlapped, &n, wait ? TRUE : FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE) return false;
            t.pending = false;
            CloseEnd(pipe);
            return false;
        }
        t.pending = false;
        return true;
    }

    void Supervise() {
        CommandRun run;
        run.started = true;
        bool cancelled = false;
        Transfer sending, gathering;
        const ULONGLONG deadline = GetTickCount64() + time_limit_ms_;
        bool timed = true;
        for (;;) {
            StartSend(sending);
            StartGather(gathering);
            HANDLE handles[4] = {process_.hProcess, cancel_};
            DWORD count = 2;
            if (sending.pending) handles[count++] = sending.overlapped.hEvent;
            if (gathering.pending) handles[count++] = gathering.overlapped.hEvent;
            const ULONGLONG now = GetTickCount64();
            const DWORD timeout = !timed ? INFINITE : now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
            const DWORD ready = WaitForMultipleObjects(count, handles, FALSE, timeout);
            if (ready == WAIT_OBJECT_0) break;
            if (ready == WAIT_TIMEOUT || ready == WAIT_OBJECT_0 + 1 || ready == WAIT_FAILED) {
                // Past the time limit, or the caller has gone: the command and all it started end now.
                if (ready == WAIT_TIMEOUT) run.stopped = true;
                else cancelled = true;
                Stop();
                WaitForSingleObject(process_.hProcess, INFINITE);
                break;
            }
            DWORD n = 0;
            if (Finish(sending, to_, false, n)) sent_ += n;
            if (Finish(gathering, from_, false, n) && run.output.size() < kMostOutputKept)
                run.output.append(buffer_, n);
        }
        // What the command wrote is in the pipe by now; what comes later is
        // from something it left running, which may hold the pipe for ever.
        for (DWORD n = 0; run.output.size() < kMostOutputKept;) {
            if (Finish(gathering, from_, false, n)) run.output.append(buffer_, n);
            else if (gathering.pending || from_ == INVALID_HANDLE_VALUE) break;
            StartGather(gathering);
        }
        for (auto [t, pipe] : {std::pair{&sending, &to_}, std::pair{&gathering, &from_}}) {
            DWORD n = 0;
            if (t->pending) CancelIoEx(*pipe, &t->overlapped), Finish(*t, *pipe, true, n);
            CloseEnd(*pipe);
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        run.exit_code = static_cast<int>(code);
        // Left running by a command that ended by itself, as a shell would leave it.
        if (!run.stopped && !cancelled && job_ != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        {
            const std::lock_guard lock(mutex_);
            result_ = std::move(run);
        }
        if (!cancelled) ended_();
    }

    PROCESS_INFORMATION process_;
    HANDLE job_;
    HANDLE to_;
    HANDLE from_;
    std::string input_;
    std::size_t sent_ = 0;
    DWORD time_limit_ms_;
    std::function<void()> ended_;
    HANDLE cancel_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char buffer_[1024];
    std::mutex mutex_;
    std::optional<CommandRun> result_;
    std::thread thread_;
};

HANDLE KillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

}  // namespace

// The arguments are joined as they are, the first quoted: the caller
// quotes the rest as the program it names wants them.
std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>& argv, std::string input,
                                             std::chrono::milliseconds time_limit, std::function<void()> ended) {
    std::string line = "\"" + argv.front() + "\"";
    for (std::size_t i = 1; i < argv.size(); ++i) line += " " + argv[i];
    PipeEnds in = MakePipe(false), out = MakePipe(true);
    if (in.ours == INVALID_HANDLE_VALUE || out.ours == INVALID_HANDLE_VALUE) {
        for (HANDLE* h : {&in.ours, &in.theirs, &out.ours, &out.theirs}) CloseEnd(*h);
        return std::make_unique<UnstartedCommand>();
    }
    std::wstring wide_line = Wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.theirs;
    startup.hStdOutput = out.theirs;
    startup.hStdError = out.theirs;
    PROCESS_INFORMATION process{};
    // A console of its own that nobody sees: the command cannot read the
    // keys meant for the program, nor draw over its screen.
    const bool started = CreateProcessW(nullptr, wide_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                                        nullptr, nullptr, &startup, &process) != 0;
    CloseEnd(in.theirs);
    CloseEnd(out.theirs);
    if (!started) {
        CloseEnd(in.ours);
        CloseEnd(out.ours);
        return std::make_unique<UnstartedCommand>();
    }
    HANDLE job = KillingJob();
    if (job != nullptr && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    return std::make_unique<WindowsCommand>(process, job, in.ours, out.ours, std::move(input), time_limit,
                                            std::move(ended));
}

// cmd /c would take the outer quotes off a line that starts with a quoted
// program; with /s it takes off only the pair put around the whole line.
std::vector<std::string> ShellCommand(const std::string& command_line) {
    wchar_t system[MAX_PATH] = L"C:\\Windows\\System32";
    GetSystemDirectoryW(system, MAX_PATH);
    return {Utf8(system) + "\\cmd.exe", "/s", "/c", "\"" + command_line + "\""};
}

SystemPrinter FindSystemPrinter() {
    return {{}, "set VARO_PRINT to a printing command, as README.txt says"};
}

bool OnPath(const std::string& program) {
    wchar_t found[MAX_PATH];
    return SearchPathW(nullptr, Wide(program).c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
}

}  // namespace varo::platform
