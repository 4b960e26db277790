// What the command line has of the system in a browser: files in memory
// (files_posix.cpp), Unicode output, no other programs to run, and the
// browser's print dialog as the system's printer.
#include <emscripten/emscripten.h>

#include "cli/platform.h"

namespace varo::platform {
namespace {

constexpr const char* kPrintDialog = "the browser's print dialog";

// The page shows the text alone on the paper and opens its print dialog
// once the program waits for a key again.
EM_JS(void, PagePrint, (const char* text), { VaroPrint.print(UTF8ToString(text)); });

// A run that was over when it started: the page has the sheet.
class HandedOver : public RunningCommand {
public:
    explicit HandedOver(CommandRun run) : run_(std::move(run)) {}
    std::optional<CommandRun> Result() override { return run_; }

private:
    CommandRun run_;
};

}  // namespace

bool OutputTakesUtf8() { return true; }

SystemPrinter FindSystemPrinter() { return {{kPrintDialog}, ""}; }

std::unique_ptr<RunningCommand> StartCommand(const std::vector<std::string>& argv, std::string input,
                                             std::chrono::milliseconds, std::function<void()> ended) {
    CommandRun run;
    if (argv.size() == 1 && argv.front() == kPrintDialog) {
        PagePrint(input.c_str());
        run.started = true;
        run.exit_code = 0;
    }
    ended();
    return std::make_unique<HandedOver>(std::move(run));
}

std::vector<std::string> ShellCommand(const std::string&) { return {}; }

bool OnPath(const std::string&) { return false; }

// The page's memory only grows: there is no system to give it back to.
void GiveBackLargeBlocks() {}

// The page's plan is stopped by the page, not by a key.
void EndOnInterrupt() {}

const PlatformWords kWords{
    .display = "page",
    .ascii_default = "where the output is not UTF-8",
    .exit_codes = "1 a frequency or channel refused, or a board unlike its record; 2 a usage\n"
                  "error, links the board does not have or a plan that cannot be read.\n",
    .environment = "In a page the settings screen's Ctrl-P opens the browser's print dialog.\n",
    .not_interactive = "varo: the page has no screen to run in",
};

}  // namespace varo::platform
