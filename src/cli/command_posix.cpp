// Commands run beside the screen on POSIX: a process group of their own,
// fed and heard through pipes, stopped with all they started.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "console/cp437.h"

extern char** environ;

namespace varo::platform {
namespace {

// A command that is stopped gets SIGTERM, so that it may tidy up, and
// SIGKILL if it has not ended this long after.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

// What the supervising thread hears on its control pipe.
constexpr char kExited = 'x';  // the command has been reaped
constexpr char kCancel = 'c';  // the caller no longer waits for it

int PollTimeout(const std::optional<Deadline>& deadline) {
    return deadline ? static_cast<int>(deadline->Left().count()) : -1;
}

// One thread reaps the command; the other feeds its input, gathers its
// output, keeps the time limit and stops it, all through one poll(), and
// lets go of the pipes once the command has been reaped.
class PosixCommand final : public RunningCommand {
public:
    PosixCommand(pid_t pid, int to, int from, std::string input, std::chrono::milliseconds time_limit,
                 std::function<void()> ended)
        : pid_(pid), to_(to), from_(from), input_(std::move(input)), time_limit_(time_limit),
          ended_(std::move(ended)) {
        if (pipe2(control_, O_CLOEXEC) != 0) control_[0] = control_[1] = -1;
        fcntl(to_, F_SETFL, O_NONBLOCK);
        fcntl(from_, F_SETFL, O_NONBLOCK);
        // Signals stay with the main thread, whose poll() they wake.
        sigset_t all, saved;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &saved);
        reaper_ = std::thread(&PosixCommand::Reap, this);
        supervisor_ = std::thread(&PosixCommand::Supervise, this);
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }

    ~PosixCommand() override {
        Tell(kCancel);
        supervisor_.join();
        reaper_.join();
        close(control_[0]);
        close(control_[1]);
    }

    std::optional<CommandRun> Result() override {
        const std::lock_guard lock(mutex_);
        return result_;
    }

private:
    void Tell(char message) { [[maybe_unused]] const ssize_t n = write(control_[1], &message, 1); }

    void Reap() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_.store(status);
        Tell(kExited);
    }

    void Stop(int sig) { killpg(pid_, sig); }

    void Supervise() {
        CommandRun run;
        run.started = true;
        bool exited = false, cancelled = false;
        std::optional<Deadline> deadline(time_limit_), kill_at;
        std::string_view unsent = input_;
        while (!exited) {
            pollfd fds[3] = {{control_[0], POLLIN, 0}, {to_, POLLOUT, 0}, {from_, POLLIN, 0}};
            const int ready = poll(fds, 3, PollTimeout(kill_at ? kill_at : deadline));
            if (ready < 0 && errno != EINTR) {
                // Waiting failed: never spin on it; end the command and wait for the reaper alone.
                Stop(SIGKILL);
                char message = 0;
                while (!exited && read(control_[0], &message, 1) >= 0) exited = message == kExited;
                break;
            }
            if (ready == 0) {
                if (kill_at) {
                    Stop(SIGKILL);
                    kill_at.reset();
                } else {
                    run.stopped = true;
                    StopGently(deadline, kill_at);
                }
                continue;
            }
            if (fds[1].revents != 0) Send(unsent);
            if (fds[2].revents != 0) output_.Take(std::string_view(buffer_, ReadNow(buffer_, sizeof buffer_)));
            if (fds[0].revents != 0) {
                char message = 0;
                if (read(control_[0], &message, 1) != 1) continue;
                if (message == kExited) exited = true;
                else if (!cancelled) {
                    cancelled = true;
                    StopGently(deadline, kill_at);
                }
            }
        }
        output_.TakeWhatIsThere([this](char* buffer, std::size_t size) { return ReadNow(buffer, size); });
        CloseEnd(to_);
        CloseEnd(from_);
        const int status = status_.load();
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.output = output_.Text();
        {
            const std::lock_guard lock(mutex_);
            result_ = std::move(run);
        }
        if (!cancelled) ended_();
    }

    void StopGently(std::optional<Deadline>& deadline, std::optional<Deadline>& kill_at) {
        Stop(SIGTERM);
        kill_at.emplace(kStopGrace);
        deadline.reset();
    }

    void Send(std::string_view& unsent) {
        const ssize_t n = unsent.empty() ? 0 : write(to_, unsent.data(), unsent.size());
        if (n > 0) unsent.remove_prefix(static_cast<std::size_t>(n));
        if (unsent.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseEnd(to_);
    }

    // Reads what the command's output has now, without waiting: 0 when
    // nothing is; the pipe is let go of at its end or on an error.
    std::size_t ReadNow(char* buffer, std::size_t size) {
        for (;;) {
            if (from_ < 0) return 0;
            const ssize_t n = read(from_, buffer, size);
            if (n > 0) return static_cast<std::size_t>(n);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) CloseEnd(from_);
            return 0;
        }
    }

    static void CloseEnd(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }

    pid_t pid_;
    int to_;
    int from_;
    int control_[2] = {-1, -1};
    std::string input_;
    std::chrono::milliseconds time_limit_;
    std::function<void()> ended_;
    std::atomic<int> status_{0};
    KeptOutput output_;
    char buffer_[4096];
    std::mutex mutex_;
    std::optional<CommandRun> result_;
    std::thread reaper_;
    std::thread supervisor_;
};

}  // namespace

std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>& argv, std::string input,
                                             std::chrono::milliseconds time_limit, std::function<void()> ended) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return std::make_unique<UnstartedCommand>();
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return std::make_unique<UnstartedCommand>();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    // A process group of its own, so that it and all it starts can be
    // stopped together; the program ignores SIGPIPE for itself, the command
    // gets the default, and no signal blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    if (!started) {
        close(in[1]);
        close(out[0]);
        return std::make_unique<UnstartedCommand>();
    }
    return std::make_unique<PosixCommand>(pid, in[1], out[0], std::move(input), time_limit, std::move(ended));
}

std::vector<std::string> ShellCommand(const std::string& command_line) { return {"/bin/sh", "-c", command_line}; }

std::string FoundOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// In a UTF-8 locale, or where the bytes are UTF-8 anyway, as they are;
// otherwise each character read in the locale's own set.
std::string CommandText(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string text;
    std::mbstate_t state{};
    while (!bytes.empty()) {
        wchar_t character = 0;
        const std::size_t n = std::mbrtowc(&character, bytes.data(), bytes.size(), &state);
        if (n == 0 || n > bytes.size()) {
            // Not a character of the locale: one byte stands for nothing known.
            AppendUtf8(text, n == 0 ? U' ' : U'\uFFFD');
            bytes.remove_prefix(1);
            state = {};
            continue;
        }
        AppendUtf8(text, static_cast<char32_t>(character));
        bytes.remove_prefix(n);
    }
    return text;
}

}  // namespace varo::platform
