// A command the program runs beside the screen (printing): how it is
// started and known to have ended, and the rules every platform's runner
// keeps alike.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform {

// How a command run with text on its standard input went: whether it
// started, its exit code, whether it was stopped for running past its time,
// and the start of what it wrote on its standard output and error (kept off
// the screen), as UTF-8.
struct CommandRun {
    bool started = false;
    int exit_code = -1;
    bool stopped = false;
    std::string output;
};

// A command running beside the caller, in a process group (on Windows a job
// object) of its own. Its run is known once the command itself has ended,
// even where something it started in the background still holds its output
// open. Past its time limit the command and all it started are stopped; so
// they are when this is destroyed before the command ended, and (on
// Windows) when the program ends in any way.
class RunningCommand {
public:
    virtual ~RunningCommand() = default;
    // Nothing while the command runs.
    virtual std::optional<CommandRun> Result() = 0;
};

// The run of a command that could not be started.
class UnstartedCommand final : public RunningCommand {
public:
    std::optional<CommandRun> Result() override { return CommandRun{}; }
};

// Starts argv with `input` on its standard input; `ended` is called once,
// from another thread, when the run is known (not for a command that could
// not be started, whose run is known at once).
std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>& argv, std::string input,
                                             std::chrono::milliseconds time_limit, std::function<void()> ended);
// The shell's way to run a command line the user gave (VARO_PRINT).
std::vector<std::string> ShellCommand(const std::string& command_line);
// Where a program of that name is on the PATH; "" when it is not.
std::string FoundOnPath(const std::string& program);

// The start of what a command writes, kept for its answer; the rest is
// read and dropped, so that a command that writes much never waits on a
// full pipe.
class KeptOutput {
public:
    static constexpr std::size_t kMostKept = 4096;
    void Take(std::string_view bytes);
    bool Full() const { return kept_.size() >= kMostKept; }
    // Once the command has ended, what it wrote is in the pipe: takes what
    // is there, up to the most kept, and never waits for more, which
    // something it left running may hold back for ever. read_now(buffer,
    // size) reads what is there without waiting: 0 when nothing is.
    void TakeWhatIsThere(const std::function<std::size_t(char*, std::size_t)>& read_now);
        // What was kept, as UTF-8 (see CommandText).
    std::string Text() const;

private:
    std::string kept_;
};

// A command's words as UTF-8: bytes that are UTF-8 as they are, any
// others read in the system's own character set (the locale's; on Windows
// the OEM code page, in which a command's console writes).
std::string CommandText(std::string_view bytes);

// The moment a command's time is up.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Deadline(std::chrono::milliseconds limit) : at_(Clock::now() + limit) {}
    // What is left of it, never below 0 and never more than a wait takes.
    std::chrono::milliseconds Left() const;

private:
    Clock::time_point at_;
};

}  // namespace varo::platform
