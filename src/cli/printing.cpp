// The settings screen's print key: the screen's text to the user's
// command (VARO_PRINT) or to the system's own printing, and the answers
// every printer gives alike.
#include "cli/printing.h"

#include <utility>

#include "cli/command.h"
#include "cli/print_jobs.h"
#include "cli/sheet.h"
#include "console/cp437.h"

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

std::string WithLineEnds(std::string text) {
    if (kPrintedLineEnd == "\n") return text;
    std::string ended;
    for (char ch : text) {
        if (ch == '\n') ended += kPrintedLineEnd;
        else ended += ch;
    }
    return ended;
}

// An answer is UTF-8 (a path, a command's words) until it goes on the
// screen, in the screen's characters.

class KnownAnswer : public PrintJob {
public:
    explicit KnownAnswer(std::string answer) : answer_(Cp437FromUtf8(answer)) {}
    std::optional<std::string> Outcome() override { return answer_; }
    std::string Underway() const override { return answer_; }

private:
    std::string answer_;
};

class CommandPrint : public PrintJob {
public:
    CommandPrint(std::string name, std::string sent_to, std::chrono::milliseconds time_limit,
                 std::unique_ptr<platform::RunningCommand> command)
        : name_(std::move(name)), sent_to_(std::move(sent_to)), time_limit_(time_limit), command_(std::move(command)) {}

    std::optional<std::string> Outcome() override {
        const std::optional<platform::CommandRun> run = command_->Result();
        if (!run) return std::nullopt;
        return Cp437FromUtf8(Answer(*run));
    }
    std::string Underway() const override { return Cp437FromUtf8("Printing: waiting for " + name_); }

private:
    std::string Answer(const platform::CommandRun& run) const {
        if (!run.started) return "Printing failed: " + name_ + " could not be started";
        if (run.stopped) return "Printing stopped: " + name_ + " had not ended after " + Seconds(time_limit_);
        const std::string said = FirstLine(run.output);
        if (run.exit_code != 0)
            return "Printing failed: " + (said.empty() ? name_ + " ended with " + std::to_string(run.exit_code) : said);
        if (!sent_to_.empty()) return "Printed: sent to " + sent_to_;
        return "Printed: " + (said.empty() ? "sent to " + name_ : said);
    }

    std::string name_;
    std::string sent_to_;
    std::chrono::milliseconds time_limit_;
    std::unique_ptr<platform::RunningCommand> command_;
};

}  // namespace

std::unique_ptr<PrintJob> AnsweredPrint(std::string answer) { return std::make_unique<KnownAnswer>(std::move(answer)); }

std::unique_ptr<PrintJob> StartCommandPrint(std::string name, std::string sent_to, const std::vector<std::string>& argv,
                                            std::string text, std::chrono::milliseconds time_limit,
                                            std::function<void()> ended) {
    std::unique_ptr<platform::RunningCommand> command =
        platform::StartCommand(argv, std::move(text), time_limit, std::move(ended));
    return std::make_unique<CommandPrint>(std::move(name), std::move(sent_to), time_limit, std::move(command));
}

std::unique_ptr<PrintJob> StartPrint(const Screen& screen, const PrintSettings& settings,
                                     std::function<void()> ended) {
    std::string text = WithLineEnds(ScreenText(screen, settings.ascii));
    if (settings.command_line.empty()) return StartSystemPrint(std::move(text), settings.time_limit, std::move(ended));
    return StartCommandPrint("VARO_PRINT", platform::CommandText(settings.command_line),
                             platform::ShellCommand(settings.command_line),
                             std::move(text), settings.time_limit, std::move(ended));
}

}  // namespace varo
