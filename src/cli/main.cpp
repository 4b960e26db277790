#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "cli/links_report.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/sheet.h"
#include "console/terminal_backend.h"
#include "plan/plan.h"

namespace {

// Every way out that printed something closes the output and says when it
// failed; a failed output is exit 2.
int Finish(varo::CheckedOutput& out, int code) {
    if (!out.Close()) {
        std::fprintf(stderr, "%s\n", out.Message().c_str());
        return 2;
    }
    return code;
}

int PrintText(std::string_view text) {
    varo::CheckedOutput out(STDOUT_FILENO);
    out.Write(text);
    return Finish(out, 0);
}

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

// Printed text draws as the terminal does: Unicode only in a UTF-8 locale.
bool AsciiDrawing(const varo::Options& o) { return o.ascii || !varo::LocaleIsUtf8(); }

int RunSheet(const varo::Options& o) {
    const varo::SheetResult sheet = varo::RenderSettingsSheet(o.slot, o.tx, o.rx, AsciiDrawing(o));
    if (sheet.exit_code != 0) {
        std::fprintf(stderr, "varo: %s\n", sheet.explained.c_str());
        return sheet.exit_code;
    }
    for (const std::string& warning : sheet.warnings) std::fprintf(stderr, "varo: %s\n", warning.c_str());
    return PrintText(sheet.text);
}

int RunLinks(const varo::Options& o) {
    const varo::LinksReport report = varo::RenderLinksReport(o.slot, o.links, AsciiDrawing(o));
    if (report.exit_code != 0) {
        std::fprintf(stderr, "varo: --links: %s\n", report.error.c_str());
        return report.exit_code;
    }
    return PrintText(report.text);
}

// The same file as input and output would read what it writes, for ever.
bool SameFile(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int RunPlanFile(const varo::Options& o) {
    const bool from_stdin = o.plan == "-";
    const int fd = from_stdin ? STDIN_FILENO : open(o.plan.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "varo: %s: %s\n", o.plan.c_str(), std::strerror(errno));
        return 2;
    }
    const std::string name = from_stdin ? "standard input" : o.plan;
    if (SameFile(fd, STDOUT_FILENO)) {
        std::fprintf(stderr, "varo: %s: it is also the output; write the results to another file\n", name.c_str());
        return 2;
    }
    auto source = [fd](char* buffer, std::size_t size) -> long {
        for (;;) {
            const ssize_t n = read(fd, buffer, size);
            if (n >= 0 || errno != EINTR) return n;
        }
    };
    varo::CheckedOutput out(STDOUT_FILENO);
    const varo::PlanOutput output{[&out](std::string_view text) { return out.Write(text); },
                                  [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }};
    std::string error;
    const int code = varo::RunPlan(source, name, *o.format, output, error,
                                   o.check ? varo::PlanMode::kCheck : varo::PlanMode::kCompute);
    if (!from_stdin) close(fd);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return Finish(out, code);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const varo::Options options = varo::ParseOptions(std::vector<std::string>(argv, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "varo: %s; try 'varo --help'\n", options.error.c_str());
        return 2;
    }
    // A closed standard output would be taken by the next file opened.
    if (options.mode != varo::Options::Mode::kScreen && fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        std::fprintf(stderr, "varo: standard output: %s\n", std::strerror(errno));
        return 2;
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
