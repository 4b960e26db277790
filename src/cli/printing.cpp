// The settings screen's print key: the screen's text piped to a command.
#include "cli/printing.h"

#include <utility>

#include "cli/platform.h"
#include "cli/sheet.h"

namespace varo {
namespace {

// The first line a command wrote, for the one row the answer has.
std::string FirstLine(const std::string& output) {
    const std::size_t end = output.find_first_of("\r\n");
    return output.substr(0, end);
}

std::string Seconds(std::chrono::milliseconds time) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time).count()) + " s";
}

// An answer known before anything ran.
class AnsweredPrint : public PrintJob {
public:
    explicit AnsweredPrint(std::string answer) : answer_(std::move(answer)) {}
    std::optional<std::string> Answer() override { return answer_; }
    std::string Waiting() const override { return answer_; }

private:
    std::string answer_;
};

class CommandPrint : public PrintJob {
public:
    CommandPrint(std::string name, std::string sent_to, std::chrono::milliseconds time_limit,
                 std::unique_ptr<platform::RunningCommand> command)
        : name_(std::move(name)), sent_to_(std::move(sent_to)), time_limit_(time_limit), command_(std::move(command)) {}

    std::optional<std::string> Answer() override {
        const std::optional<platform::CommandRun> run = command_->Result();
        if (!run) return std::nullopt;
        if (!run->started) return "Printing failed: " + name_ + " could not be started";
        if (run->stopped) return "Printing stopped: " + name_ + " had not ended after " + Seconds(time_limit_);
        const std::string said = FirstLine(run->output);
        if (run->exit_code != 0)
            return "Printing failed: " + (said.empty() ? name_ + " ended with " + std::to_string(run->exit_code) : said);
        // A command of the user's is named as given; lp says where the page went.
        if (!sent_to_.empty()) return "Printed: sent to " + sent_to_;
        return "Printed: " + (said.empty() ? "sent to " + name_ : said);
    }
    std::string Waiting() const override { return "Printing: waiting for " + name_; }

private:
    std::string name_;
    std::string sent_to_;
    std::chrono::milliseconds time_limit_;
    std::unique_ptr<platform::RunningCommand> command_;
};

}  // namespace

std::unique_ptr<PrintJob> StartPrint(const Screen& screen, const PrintSettings& settings,
                                     std::function<void()> ended) {
    const bool own_command = !settings.command_line.empty();
    platform::SystemPrinter system;
    if (!own_command) {
        system = platform::FindSystemPrinter();
        if (system.argv.empty()) return std::make_unique<AnsweredPrint>("Printing failed: " + system.missing);
    }
    const std::vector<std::string> argv = own_command ? platform::ShellCommand(settings.command_line) : system.argv;
    std::string name = own_command ? "VARO_PRINT" : system.argv.front();
    std::unique_ptr<platform::RunningCommand> command =
        platform::StartCommand(argv, ScreenText(screen, settings.ascii), settings.time_limit, std::move(ended));
    return std::make_unique<CommandPrint>(std::move(name), settings.command_line, settings.time_limit,
                                          std::move(command));
}

}  // namespace varo
