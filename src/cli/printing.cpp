#include "cli/printing.h"

#include "cli/platform.h"
#include "cli/sheet.h"

namespace varo {
namespace {

// The first line a command wrote, for the one row the answer has.
std::string FirstLine(const std::string& output) {
    const std::size_t end = output.find_first_of("\r\n");
    return output.substr(0, end);
}

}  // namespace

std::string PrintScreen(const Screen& screen, const PrintSettings& settings) {
    using platform::CommandRun, platform::OnPath, platform::RunWithInput, platform::ShellCommand;
    const bool own_command = !settings.command_line.empty();
    if (!own_command && !OnPath("lp"))
        return "Printing failed: there is no lp here; install cups-client, or set VARO_PRINT";
    const std::vector<std::string> command =
        own_command ? ShellCommand(settings.command_line) : std::vector<std::string>{"lp"};
    const CommandRun run = RunWithInput(command, ScreenText(screen, settings.ascii));
    const std::string name = own_command ? "VARO_PRINT" : "lp";
    if (!run.started) return "Printing failed: " + name + " could not be started";
    if (run.exit_code != 0) {
        const std::string said = FirstLine(run.output);
        return "Printing failed: " + (said.empty() ? name + " ended with " + std::to_string(run.exit_code) : said);
    }
    if (!own_command) return "Printed: " + (run.output.empty() ? std::string("sent to lp") : FirstLine(run.output));
    return "Printed: sent to " + settings.command_line;
}

}  // namespace varo
