#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"

namespace varo {

// What the program tells the display of the platform it runs on.
struct BackendSettings {
    int escape_delay_ms = 100;  // how long an Esc waits for the rest of a key sequence
    bool utf8 = true;           // the output takes Unicode
    bool no_colour = false;
    // A display one row short of the screen shows it without this row,
    // which must hold no text on any screen; 0: it needs every row.
    int spare_row = 0;
    // The lines shown, centred, while the display is too small for the screen.
    std::function<std::vector<std::string>(int rows, int columns)> too_small;
};

// A line of text on a display, its first character at row and column (1-based).
struct PageLine {
    int row;
    int column;
    std::string text;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

// The page a display of rows x columns shows while the screen does not fit:
// the too_small lines, each centred and cut to the width, the block centred
// from top to bottom, as many as there are rows.
std::vector<PageLine> TooSmallPage(const BackendSettings& settings, int rows, int columns);

// Why this process's display cannot show the screen.
enum class BackendRefusal {
    kNone,
    kNotInteractive,     // input or output is not a terminal or console
    kNoDisplayType,      // the platform needs its type named (TERM) and it is not
    kUnknownDisplayType, // the type named is not known here
    kCannotPlaceCursor,  // the display has no addressable cursor
};

struct OpenedBackend {
    std::unique_ptr<Backend> backend;  // set when refusal is kNone
    BackendRefusal refusal = BackendRefusal::kNone;
    std::string display_type;  // e.g. the terminal type, where the platform names one
    std::string detail;        // the platform's own word on what failed
};

// Opens the display of this process's standard input and output: the
// backend of the platform the program was built for. Each platform
// library defines it; the build links one.
OpenedBackend OpenBackend(const BackendSettings& settings);

}  // namespace varo
