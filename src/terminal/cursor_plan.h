// How the writer drives the terminal's own cursor: its profile and terminfo entry made into the codes written.
#pragma once

#include <string>

#include "terminal/term_caps.h"
#include "terminal/terminal_profile.h"

namespace varo {

// The codes that show, hide and shape the terminal's cursor, and that give
// the user's back; a code left empty changes nothing.
struct CursorPlan {
    std::string show;       // while the program runs
    std::string show_back;  // on the way out: the user's cursor shown
    std::string hide;
    std::string normal, block;  // the two shapes
    bool show_is_normal = false;  // showing the cursor also gives it the normal shape
    std::string keep;  // written once before the cursor first changes
    std::string back;  // on every way out, before it is shown
    // It takes the colour of the text under it; colour_back gives the
    // user's colour back on every way out.
    bool colour = false;
    std::string colour_back;
};

CursorPlan PlanCursor(const TerminalProfile& profile, const TermCaps& caps);

}  // namespace varo
