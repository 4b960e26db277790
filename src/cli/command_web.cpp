// Commands in a browser: a page starts no other programs.
#include "cli/command.h"

namespace varo::platform {

std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>&, std::string, std::chrono::milliseconds,
                                             std::function<void()>) {
    return std::make_unique<UnstartedCommand>();
}

std::vector<std::string> ShellCommand(const std::string& command_line) { return {command_line}; }

std::string FoundOnPath(const std::string&) { return {}; }

std::string CommandText(std::string_view bytes) { return std::string(bytes); }

}  // namespace varo::platform
