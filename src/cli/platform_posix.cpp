// The locale, memory, interrupts and words of the command line on POSIX.
#include <langinfo.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "cli/platform.h"

namespace varo::platform {

bool OutputTakesUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

namespace {

// Only async-signal-safe calls: the program may be anywhere.
extern "C" void SayAndEnd(int) {
    [[maybe_unused]] ssize_t n = write(kStandardError, kInterruptedLine.data(), kInterruptedLine.size());
    n = write(kStandardError, kErrorLineEnd.data(), kErrorLineEnd.size());
    _exit(130);
}

}  // namespace

void GiveBackLargeBlocks() {
#ifdef __GLIBC__
    // glibc raises the size it maps blocks at to each mapped block freed,
    // after which blocks of that size stay in its heap once freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void EndOnInterrupt() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    // Ignored from the start (run in the background by a shell): it stays so.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction end {};
    end.sa_handler = SayAndEnd;
    sigemptyset(&end.sa_mask);
    sigaction(SIGINT, &end, nullptr);
}

const PlatformWords kWords{
    .display = "terminal",
    .ascii_default = "outside a UTF-8 locale",
    .exit_codes = "1 a frequency or channel refused, a board unlike its record, or the terminal\n"
                  "gone; 2 a usage error, links the board does not have, a plan that cannot\n"
                  "be read or no usable terminal; 130 and 128+N after Ctrl-C or signal N.\n",
    .environment = "Environment: TERM, NO_COLOR, ESCDELAY, VARO_PRINT (where the settings\n"
                   "screen's Ctrl-P prints; lp without it), LANG and LC_ALL; see man varo.\n",
    .not_interactive =
        "varo: standard input and output must be a terminal; run it in a terminal window or over ssh -t",
};

}  // namespace varo::platform
