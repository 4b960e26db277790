#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "console/terminal_backend.h"

namespace {

int Usage(const char* argument) {
    std::fprintf(stderr, "varo: unknown argument '%s'; usage: varo\n", argument);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc > 1) return Usage(argv[1]);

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
