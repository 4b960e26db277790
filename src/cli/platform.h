// What the command line needs of the system it runs on: files, arguments,
// interrupts, the words that differ.
#pragma once

#include <cstddef>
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

// Once at start-up: a large block of memory goes back to the system when
// it is freed, however many were freed before, so that what a plan's
// threads give back is there for the reading in order that may follow
// them, as it is for a run on one core.
void GiveBackLargeBlocks();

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

}  // namespace varo::platform
