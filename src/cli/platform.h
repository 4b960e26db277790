#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the command line needs of the system it runs on. One file a
// platform defines these; the build picks it.
namespace varo::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// 0 when standard output is an open file, else why not (an errno value).
int StandardOutputProblem();
// Whether two open files are one and the same regular file.
bool SameFile(int a, int b);
// A file opened for reading, or -1 with errno set.
int OpenForReading(const std::string& path);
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

// A command run with text on its standard input: whether it started, its
// exit code, and the start of what it wrote on its standard output and
// error (kept off the screen).
struct CommandRun {
    bool started = false;
    int exit_code = -1;
    std::string output;
};
CommandRun RunWithInput(const std::vector<std::string>& argv, std::string_view input);
// The shell's way to run a command line the user gave (VARO_PRINT).
std::vector<std::string> ShellCommand(const std::string& command_line);
// Whether a program of that name is on the PATH.
bool OnPath(const std::string& program);

}  // namespace varo::platform
