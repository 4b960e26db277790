#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the command line needs of the system it runs on. One file a
// platform defines these; the build picks it.
namespace varo::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// 0 when standard output is an open file, else why not (an errno value).
int StandardOutputProblem();
// Whether two open files are one and the same regular file.
bool SameFile(int a, int b);
// A file opened for reading, or -1 with errno set.
int OpenForReading(const std::string& path);
// Why the file could not be opened (errno `error`), in words its user can
// act on: the system's own, or the platform's where those say more.
std::string OpenFailure(const std::string& path, int error);
void CloseFile(int fd);
// Up to size bytes; 0 at the end, -1 with errno set on failure.
long ReadSome(int fd, char* buffer, std::size_t size);
// Writes every byte, waiting where the output is not ready (a non-blocking
// descriptor left so by the parent); 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);
// 0, or the errno of a delayed write that failed.
int CloseOutput(int fd);
// Whether printed text may use Unicode: a UTF-8 locale or console.
bool OutputTakesUtf8();
// Whether each write to fd must end on a whole UTF-8 character: true for a
// Windows console, which takes its text as UTF-16.
bool WritesWholeCharacters(int fd);
// Whether what is written to fd is shown to a person as it comes (a
// terminal, a console), not kept (a file, a pipe).
bool ShownAsWritten(int fd);
// How a line on standard error ends: as the platform's text does.
extern const std::string_view kErrorLineEnd;

// The program's arguments as UTF-8, whatever the system's code page.
std::vector<std::string> Arguments(int argc, char** argv);
// An environment variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// Said on standard error, with kErrorLineEnd, when an interrupt ends the program.
inline constexpr std::string_view kInterruptedLine = "varo: interrupted; the output so far is incomplete";
// From here on an interrupt (Ctrl-C; Ctrl-Break on Windows) ends the
// program at once with kInterruptedLine and exit 130 (131 after Ctrl-Break),
// unless interrupts were ignored when it started.
void EndOnInterrupt();

// What the help and the messages say that differs by platform.
struct PlatformWords {
    std::string_view display;          // where the full screen runs: "terminal"
    std::string_view ascii_default;    // when --ascii is the default
    std::string_view exit_codes;       // the exit codes' sentence from "1 a frequency"
    std::string_view environment;      // the help's last paragraph
    std::string_view not_interactive;  // why the full screen cannot start here
};
extern const PlatformWords kWords;

// How a command run with text on its standard input went: whether it
// started, its exit code, whether it was stopped for running past its time,
// and the start of what it wrote on its standard output and error (kept off
// the screen).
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
// from another thread, when the run is known.
std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>& argv, std::string input,
                                             std::chrono::milliseconds time_limit, std::function<void()> ended);
// The shell's way to run a command line the user gave (VARO_PRINT).
std::vector<std::string> ShellCommand(const std::string& command_line);
// Whether a program of that name is on the PATH.
bool OnPath(const std::string& program);

// The system's printing command, for when VARO_PRINT is not set: its
// arguments, or none and what the user can do instead.
struct SystemPrinter {
    std::vector<std::string> argv;
    std::string missing;
};
SystemPrinter FindSystemPrinter();

}  // namespace varo::platform
