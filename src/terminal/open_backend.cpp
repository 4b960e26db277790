// Opens the terminal backend where both standard streams are a terminal that terminfo knows.
#include "console/open_backend.h"

#include <unistd.h>

#include <cstdlib>

#include "terminal/term_caps.h"
#include "terminal/terminal_backend.h"

namespace varo {

OpenedBackend OpenBackend(const BackendSettings& settings) {
    OpenedBackend opened;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        opened.refusal = BackendRefusal::kNotInteractive;
        return opened;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        opened.refusal = BackendRefusal::kNoDisplayType;
        return opened;
    }
    opened.display_type = term;
    std::optional<TermCaps> caps = LoadTermCaps(term, &opened.detail);
    if (!caps) {
        opened.refusal = BackendRefusal::kUnknownDisplayType;
        return opened;
    }
    if (opened.display_type == "dumb" || !caps->CanAddressCursor()) {
        opened.refusal = BackendRefusal::kCannotPlaceCursor;
        return opened;
    }
    opened.backend = std::make_unique<TerminalBackend>(STDIN_FILENO, STDOUT_FILENO, *caps, settings);
    return opened;
}

}  // namespace varo
