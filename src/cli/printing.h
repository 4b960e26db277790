// The settings screen's print key as the command line gives it: where the screen goes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/program.h"
#include "console/screen.h"

namespace varo {

// A printing command that has not ended by then is stopped: lp hands the
// page to the spooler in well under a second, and a command that waits for
// ever (one that pages, or reads the keyboard) must not hold a print open.
inline constexpr std::chrono::milliseconds kPrintTimeLimit = std::chrono::seconds(30);

// Where the settings screen's print key sends the screen: the command line
// of VARO_PRINT when it is set, otherwise the system's printing command.
struct PrintSettings {
    std::string command_line;  // empty: the system's
    bool ascii = false;        // the screen drawn in ASCII, not Unicode
    std::chrono::milliseconds time_limit = kPrintTimeLimit;
};

// Starts sending the screen's text to the printer; see ScreenPrinter.
std::unique_ptr<PrintJob> StartPrint(const Screen& screen, const PrintSettings& settings,
                                     std::function<void()> ended);

}  // namespace varo
