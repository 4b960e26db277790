// How the writer drives the terminal's own cursor: its profile, terminfo entry and answers made into the codes written.
#pragma once

#include <optional>
#include <string>

#include "terminal/palette.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_profile.h"
#include "terminal/terminal_questions.h"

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
    // It takes the colour of the text under it, readable in cursor_text
    // where the terminal draws that text so; colour_back gives the user's
    // colour back on every way out.
    bool colour = false;
    std::optional<Rgb> cursor_text;
    std::string colour_back;
};

// What changes nothing of the cursor but whether it shows: until the
// terminal has said what its cursor is.
CursorPlan NeutralCursor(const TermCaps& caps);
// The cursor as the profile may change it, given back as the terminal
// answered it was; what it did not answer is not changed.
CursorPlan PlanCursor(const TerminalProfile& profile, const TermCaps& caps, const CursorAnswers& answers);

}  // namespace varo
