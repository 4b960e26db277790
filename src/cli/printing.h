#pragma once

#include <string>

#include "console/screen.h"

namespace varo {

// Where the settings screen's print key sends the screen: the command line
// of VARO_PRINT when it is set, otherwise lp.
struct PrintSettings {
    std::string command_line;  // empty: lp
    bool ascii = false;        // the screen drawn in ASCII, not Unicode
};

// Sends the screen's text to the printer; the line to show for it.
std::string PrintScreen(const Screen& screen, const PrintSettings& settings);

}  // namespace varo
