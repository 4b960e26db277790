// The program's entry: the command line's modes, and the full screen when it has none.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/program.h"
#include "cli/command_line.h"
#include "cli/links_report.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/sheet.h"
#include "cli/platform.h"
#include "cli/printing.h"
#include "console/open_backend.h"
#include "plan/plan.h"

namespace {

// Every way out that printed something closes the output and says when it
// failed; a failed output is exit 2.
int Finish(varo::CheckedOutput& out, int code) {
    if (!out.Close()) {
        varo::SayOnStandardError(out.Message());
        return 2;
    }
    return code;
}

int PrintText(std::string_view text) {
    varo::CheckedOutput out(varo::platform::kStandardOutput);
    out.Write(text);
    return Finish(out, 0);
}

int ParseDelay(const char* text, int fallback) {
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value >= 0 && value <= 10000) ? static_cast<int>(value) : fallback;
}

std::vector<std::string> TooSmallLines(int rows, int columns) {
    return {
        "varo needs a " + std::string(varo::platform::kWords.display) + " of at least 80 x 24.",
        "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ": please enlarge it.",
        "Ctrl-C leaves varo.",
    };
}

// ESCDELAY and NO_COLOR as curses programs read them; Unicode as the locale says.
varo::BackendSettings SettingsFromEnvironment() {
    varo::BackendSettings settings;
    settings.escape_delay_ms = ParseDelay(std::getenv("ESCDELAY"), settings.escape_delay_ms);
    const char* no_colour = std::getenv("NO_COLOR");
    settings.no_colour = no_colour != nullptr && *no_colour != '\0';
    settings.utf8 = varo::platform::OutputTakesUtf8();
    settings.spare_row = varo::kSpareRow;
    settings.too_small = TooSmallLines;
    return settings;
}

std::string RefusalText(const varo::OpenedBackend& opened) {
    const std::string& type = opened.display_type;
    switch (opened.refusal) {
        case varo::BackendRefusal::kNone: break;
        case varo::BackendRefusal::kNotInteractive:
            return std::string(varo::platform::kWords.not_interactive);
        case varo::BackendRefusal::kNoDisplayType:
            return "varo: TERM is not set; set it to your terminal's type, e.g. TERM=xterm-256color";
        case varo::BackendRefusal::kUnknownDisplayType:
            return "varo: TERM=" + type + " is not a terminal type known here (" + opened.detail +
                   "); try TERM=xterm-256color";
        case varo::BackendRefusal::kCannotPlaceCursor:
            return "varo: TERM=" + type +
                   " cannot place the cursor; varo needs a full-screen terminal, e.g. TERM=xterm-256color";
    }
    return {};
}

int RunScreen() {
    try {
        const varo::BackendSettings settings = SettingsFromEnvironment();
        varo::OpenedBackend opened = varo::OpenBackend(settings);
        if (!opened.backend) {
            varo::SayOnStandardError(RefusalText(opened));
            return 2;
        }
        varo::Console console(*opened.backend);
        const varo::PrintSettings printing{varo::platform::EnvironmentValue("VARO_PRINT").value_or(""), !settings.utf8};
        const int code = varo::RunProgram(console, [&printing](const varo::Screen& screen, std::function<void()> ended) {
            return varo::StartPrint(screen, printing, std::move(ended));
        });
        opened.backend->Finish();
        return code;
    } catch (const varo::SessionEnd& end) {
        return end.exit_code;
    }
}

// Printed text draws as the terminal does: Unicode only in a UTF-8 locale.
bool AsciiDrawing(const varo::Options& o) { return o.ascii || !varo::platform::OutputTakesUtf8(); }

int RunSheet(const varo::Options& o) {
    const varo::SheetResult sheet = varo::RenderSettingsSheet(o.slot, o.tx, o.rx, AsciiDrawing(o));
    if (sheet.exit_code != 0) {
        varo::SayOnStandardError("varo: " + sheet.explained);
        return sheet.exit_code;
    }
    for (const std::string& warning : sheet.warnings) varo::SayOnStandardError("varo: " + warning);
    return PrintText(sheet.text);
}

int RunLinks(const varo::Options& o) {
    const varo::LinksReport report = varo::RenderLinksReport(o.slot, o.links, AsciiDrawing(o));
    if (report.exit_code != 0) {
        varo::SayOnStandardError("varo: --links: " + report.error);
        return report.exit_code;
    }
    return PrintText(report.text);
}

int RunPlanFile(const varo::Options& o) {
    const bool from_stdin = o.plan == "-";
    const int fd = from_stdin ? varo::platform::kStandardInput : varo::platform::OpenForReading(o.plan);
    if (fd < 0) {
        varo::SayOnStandardError("varo: " + o.plan + ": " + varo::platform::OpenFailure(o.plan, errno));
        return 2;
    }
    const std::string name = from_stdin ? "standard input" : o.plan;
    // The same file as input and output would read what it writes, for ever.
    if (varo::platform::SameFile(fd, varo::platform::kStandardOutput)) {
        varo::SayOnStandardError("varo: " + name + ": it is also the output; write the results to another file");
        return 2;
    }
    auto source = [fd](char* buffer, std::size_t size) { return varo::platform::ReadSome(fd, buffer, size); };
    varo::CheckedOutput out(varo::platform::kStandardOutput);
    const varo::PlanOutput output{[&out](std::string_view text) { return out.Write(text); },
                                  [](std::string_view line) { varo::SayOnStandardError(line); }};
    // A long plan cut short says so, rather than leave a short output unexplained.
    varo::platform::EndOnInterrupt();
    varo::PlanRunOptions options;
    options.mode = o.check ? varo::PlanMode::kCheck : varo::PlanMode::kCompute;
    options.shown = varo::platform::ShownAsWritten(varo::platform::kStandardOutput);
    const varo::PlanOutcome outcome = varo::RunPlan(source, name, *o.format, output, options);
    if (!from_stdin) varo::platform::CloseFile(fd);
    if (!outcome.error.empty()) varo::SayOnStandardError(outcome.error);
    return Finish(out, outcome.ExitCode());
}

}  // namespace

int varo::RunCommandLine(const std::vector<std::string>& arguments) {
    const varo::Options options = varo::ParseOptions(arguments);
    if (!options.error.empty()) {
        varo::SayOnStandardError("varo: " + options.error + "; try 'varo --help'");
        return 2;
    }
    if (options.mode != varo::Options::Mode::kScreen) {
        if (const int problem = varo::platform::StandardOutputProblem(); problem != 0) {
            varo::SayOnStandardError(std::string("varo: standard output: ") + std::strerror(problem));
            return 2;
        }
    }
    switch (options.mode) {
        case varo::Options::Mode::kHelp: return PrintText(varo::UsageText());
        case varo::Options::Mode::kVersion: return PrintText(varo::VersionText());
        case varo::Options::Mode::kSheet: return RunSheet(options);
        case varo::Options::Mode::kLinks: return RunLinks(options);
        case varo::Options::Mode::kPlan: return RunPlanFile(options);
        case varo::Options::Mode::kScreen: break;
    }
    return RunScreen();
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    varo::platform::GiveBackLargeBlocks();
    return varo::RunCommandLine(varo::platform::Arguments(argc, argv));
}
