#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "cli/options.h"
#include "cli/sheet.h"
#include "console/terminal_backend.h"
#include "plan/plan.h"

namespace {

void Print(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

int RunScreen() {
    const char* term = std::getenv("TERM");
    if (const std::string why = varo::CheckTerminal(STDIN_FILENO, STDOUT_FILENO, term); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    std::string why;
    const auto caps = varo::LoadTermCaps(term, &why);
    if (!caps) {
        std::fprintf(stderr, "varo: TERM=%s is not a terminal type known here (%s); try TERM=xterm-256color\n", term,
                     why.c_str());
        return 2;
    }
    if (std::string(term) == "dumb" || !caps->CanAddressCursor()) {
        std::fprintf(stderr,
                     "varo: TERM=%s cannot place the cursor; varo needs a full-screen terminal, e.g. "
                     "TERM=xterm-256color\n",
                     term);
        return 2;
    }
    try {
        varo::TerminalBackend backend(STDIN_FILENO, STDOUT_FILENO, *caps, varo::OptionsFromEnvironment());
        varo::Console console(backend);
        const int code = varo::RunProgram(console);
        backend.Finish();
        return code;
    } catch (const varo::SessionEnd& end) {
        return end.exit_code;
    }
}

int RunSheet(const varo::Options& o) {
    const varo::SheetResult sheet = varo::RenderSettingsSheet(o.slot, o.tx, o.rx, o.ascii);
    if (sheet.exit_code != 0) {
        std::fprintf(stderr, "varo: %s\n", sheet.refusal.c_str());
        return sheet.exit_code;
    }
    Print(stdout, sheet.text);
    return 0;
}

int RunPlanFile(const varo::Options& o) {
    const bool from_stdin = o.plan == "-";
    const int fd = from_stdin ? STDIN_FILENO : open(o.plan.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "varo: %s: %s\n", o.plan.c_str(), std::strerror(errno));
        return 2;
    }
    auto source = [fd](char* buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t n = read(fd, buffer, size);
            if (n >= 0 || errno != EINTR) return n;
        }
    };
    std::string error;
    const int code = varo::RunPlan(source, from_stdin ? "standard input" : o.plan, *o.format,
                                   [](std::string_view text) { Print(stdout, text); }, error);
    if (!from_stdin) close(fd);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "varo: writing the results failed: %s\n", std::strerror(errno));
        return 2;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const varo::Options options = varo::ParseOptions(std::vector<std::string>(argv, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "varo: %s; try 'varo --help'\n", options.error.c_str());
        return 2;
    }
    switch (options.mode) {
        case varo::Options::Mode::kHelp: Print(stdout, varo::UsageText()); return 0;
        case varo::Options::Mode::kVersion: Print(stdout, varo::VersionText()); return 0;
        case varo::Options::Mode::kSheet: return RunSheet(options);
        case varo::Options::Mode::kPlan: return RunPlanFile(options);
        case varo::Options::Mode::kScreen: break;
    }
    return RunScreen();
}
