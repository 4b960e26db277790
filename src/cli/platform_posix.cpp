// Processes and the locale of the command line on POSIX.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "cli/platform.h"

extern char** environ;

namespace varo::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMostOutputKept = 4096;
// A command that is stopped gets SIGTERM, so that it may tidy up, and
// SIGKILL if it has not ended this long after.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

// What the supervising thread hears on its control pipe.
constexpr char kExited = 'x';  // the command has been reaped
constexpr char kCancel = 'c';  // the caller no longer waits for it

int MillisecondsUntil(std::optional<Clock::time_point> when) {
    if (!when) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// One thread reaps the command; the other feeds its input, gathers its
// output, keeps the time limit and stops it, all through one poll(), and
// lets go of the pipes once the command has been reaped.
class PosixCommand final : public RunningCommand {
public:
    PosixCommand(pid_t pid, int to, int from, std::string input, std::chrono::milliseconds time_limit,
                 std::function<void()> ended)
        : pid_(pid), to_(to), from_(from), input_(std::move(input)), deadline_(Clock::now() + time_limit),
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
        std::optional<Clock::time_point> deadline = deadline_, kill_at;
        std::string_view unsent = input_;
        while (!exited) {
            pollfd fds[3] = {{control_[0], POLLIN, 0}, {to_, POLLOUT, 0}, {from_, POLLIN, 0}};
            const int ready = poll(fds, 3, MillisecondsUntil(kill_at ? kill_at : deadline));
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
                    Stop(SIGTERM);
                    kill_at = Clock::now() + kStopGrace;
                    deadline.reset();
                }
                continue;
            }
            if (fds[1].revents != 0) Send(unsent);
            if (fds[2].revents != 0) Gather(run.output);
            if (fds[0].revents != 0) {
                char message = 0;
                if (read(control_[0], &message, 1) != 1) continue;
                if (message == kExited) exited = true;
                else if (!cancelled) {
                    cancelled = true;
                    Stop(SIGTERM);
                    kill_at = Clock::now() + kStopGrace;
                    deadline.reset();
                }
            }
        }
        // What the command wrote is in the pipe by now; what comes later is
        // from something it left running, which may hold the pipe for ever.
        Gather(run.output);
        CloseEnd(to_);
        CloseEnd(from_);
        const int status = status_.load();
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        {
            const std::lock_guard lock(mutex_);
            result_ = std::move(run);
        }
        if (!cancelled) ended_();
    }

    void Send(std::string_view& unsent) {
        const ssize_t n = unsent.empty() ? 0 : write(to_, unsent.data(), unsent.size());
        if (n > 0) unsent.remove_prefix(static_cast<std::size_t>(n));
        if (unsent.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseEnd(to_);
    }

    // Reads what is there now, at most a little more than is kept.
    void Gather(std::string& output) {
        char buffer[1024];
        for (std::size_t read_now = 0; from_ >= 0 && read_now <= kMostOutputKept; ) {
            const ssize_t n = read(from_, buffer, sizeof buffer);
            if (n > 0) {
                read_now += static_cast<std::size_t>(n);
                if (output.size() < kMostOutputKept) output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                CloseEnd(from_);
            } else if (errno == EAGAIN) {
                return;
            }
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
    Clock::time_point deadline_;
    std::function<void()> ended_;
    std::atomic<int> status_{0};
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

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        dirs.remove_prefix(colon + 1);
    }
}

SystemPrinter FindSystemPrinter() {
    if (OnPath("lp")) return {{"lp"}, ""};
    return {{}, "there is no lp here; install cups-client, or set VARO_PRINT"};
}

bool OutputTakesUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

namespace {

// Only async-signal-safe calls: the program may be anywhere.
extern "C" void SayAndEnd(int) {
    [[maybe_unused]] ssize_t n = write(kStandardError, kInterruptedLine.data(), kInterruptedLine.size());
    n = write(kStandardError, kErrorLineEnd.data(), kErrorLineEnd.size());
    _exit(130);
}

}  // namespace

void EndOnInterrupt() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    // Ignored from the start (run in the background by a shell): it stays so.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction end {};
    end.sa_handler = SayAndEnd;
    sigemptyset(&end.sa_mask);
    sigaction(SIGINT, &end, nullptr);
}

const PlatformWords kWords{
    .display = "terminal",
    .ascii_default = "outside a UTF-8 locale",
    .exit_codes = "1 a frequency or channel refused, a board unlike its record, or the terminal\n"
                  "gone; 2 a usage error, links the board does not have, a plan that cannot\n"
                  "be read or no usable terminal; 130 and 128+N after Ctrl-C or signal N.\n",
    .environment = "Environment: TERM, NO_COLOR, ESCDELAY, VARO_PRINT (where the settings\n"
                   "screen's Ctrl-P prints; lp without it), LANG and LC_ALL; see man varo.\n",
    .not_interactive =
        "varo: standard input and output must be a terminal; run it in a terminal window or over ssh -t",
};

}  // namespace varo::platform
