// What the command line has of the system in a browser: files in memory
// (files_posix.cpp), Unicode output, and no other programs to run.
#include "cli/platform.h"

namespace varo::platform {
namespace {

// A page runs no programs: every command is one that could not start.
class NotStarted final : public RunningCommand {
public:
    std::optional<CommandRun> Result() override { return CommandRun{}; }
};

}  // namespace

bool OutputTakesUtf8() { return true; }

std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>&, std::string,
                                             std::chrono::milliseconds, std::function<void()> ended) {
    if (ended) ended();
    return std::make_unique<NotStarted>();
}

std::vector<std::string> ShellCommand(const std::string&) { return {}; }

bool OnPath(const std::string&) { return false; }

SystemPrinter FindSystemPrinter() { return {{}, "a page has no printing command"}; }

}  // namespace varo::platform
