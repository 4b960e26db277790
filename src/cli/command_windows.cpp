// Commands run beside the screen on Windows: a job object of their own, a
// console nobody sees, fed and heard through overlapped pipes.
#include <windows.h>

#include <mutex>
#include <thread>

#include "cli/command.h"
#include "cli/windows_text.h"
#include "console/cp437.h"

namespace varo::platform {
namespace {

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
        : process_(process), job_(job), to_(to), from_(from), input_(std::move(input)), time_limit_(time_limit),
          ended_(std::move(ended)), thread_(&WindowsCommand::Supervise, this) {}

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

    // Starts the next write unless one is under way; closes the pipe once
    // all is sent.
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
        const Deadline deadline(time_limit_);
        for (;;) {
            StartSend(sending);
            StartGather(gathering);
            HANDLE handles[4] = {process_.hProcess, cancel_};
            DWORD count = 2;
            if (sending.pending) handles[count++] = sending.overlapped.hEvent;
            if (gathering.pending) handles[count++] = gathering.overlapped.hEvent;
            const DWORD ready =
                WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(deadline.Left().count()));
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
            if (Finish(gathering, from_, false, n)) output_.Take(std::string_view(buffer_, n));
        }
        output_.TakeWhatIsThere([this, &gathering](char* buffer, std::size_t size) -> std::size_t {
            // A read under way may have its bytes by now; a new one takes
            // what the pipe holds, or is left pending and given up below.
            DWORD n = 0;
            if (!gathering.pending) StartGather(gathering);
            if (!Finish(gathering, from_, false, n)) return 0;
            const std::size_t taken = std::min<std::size_t>(n, size);
            std::copy_n(buffer_, taken, buffer);
            return taken;
        });
        for (auto [t, pipe] : {std::pair{&sending, &to_}, std::pair{&gathering, &from_}}) {
            DWORD n = 0;
            if (t->pending) CancelIoEx(*pipe, &t->overlapped), Finish(*t, *pipe, true, n);
            CloseEnd(*pipe);
        }
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        run.exit_code = static_cast<int>(code);
        run.output = output_.Text();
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
    std::chrono::milliseconds time_limit_;
    std::function<void()> ended_;
    HANDLE cancel_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char buffer_[1024];
    KeptOutput output_;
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

// Along PATH alone, as the Command Prompt looks once its own folder has no
// such program: never the program's folder or the current one first.
std::string FoundOnPath(const std::string& program) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
    if (path.empty()) return {};
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(path.c_str(), Wide(program).c_str(), L".exe", MAX_PATH, found, nullptr);
    return length > 0 && length < MAX_PATH ? Utf8(std::wstring_view(found, length)) : std::string();
}

// A command writes in its console's code page, the OEM one for a console
// of its own; one that writes UTF-8 is taken as it is.
std::string CommandText(std::string_view bytes) {
    if (IsUtf8(bytes) || bytes.empty()) return std::string(bytes);
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(GetOEMCP(), 0, bytes.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(GetOEMCP(), 0, bytes.data(), size, wide.data(), static_cast<int>(wide.size()));
    return Utf8(wide);
}

}  // namespace varo::platform
