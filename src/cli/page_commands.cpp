// The page's way into the command line: a command run inside the page's
// process on files of its memory, as `varo ARGS >OUTPUT 2>ERRORS` would.
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A standard stream sent to a file for one command, and given back after.
class Redirected {
public:
    Redirected(int stream, const char* path)
        : stream_(stream), saved_(dup(stream)), file_(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        if (file_ >= 0) dup2(file_, stream_);
    }
    ~Redirected() {
        if (file_ >= 0) close(file_);
        if (saved_ >= 0) {
            dup2(saved_, stream_);
            close(saved_);
        }
    }
    bool ok() const { return file_ >= 0; }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    int stream_;
    int saved_;
    int file_;
};

}  // namespace

// arguments: the command line after the program's name, one a line.
// Returns the exit code, or 2 when the output files cannot be made.
extern "C" EMSCRIPTEN_KEEPALIVE int varo_page_command(const char* arguments, const char* output_path,
                                                      const char* errors_path) {
    std::vector<std::string> command{"varo"};
    for (std::string& argument : SplitLines(arguments)) command.push_back(std::move(argument));
    std::fflush(stderr);
    const Redirected errors(2, errors_path);
    const Redirected output(1, output_path);
    if (!errors.ok() || !output.ok()) return 2;
    const int code = varo::RunCommandLine(command);
    std::fflush(stderr);
    return code;
}
