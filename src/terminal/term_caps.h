#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"

namespace varo {

enum class ColourMode { kMono, k8, k16, k256 };

// The terminfo strings the terminal backend uses, copied out of ncurses'
// terminfo database so the writer and the key decoder are plain code.
struct TermCaps {
    std::string name;
    std::string cup, clear, sgr0, setaf, setab, bold, blink, rev;
    std::string civis, cnorm, cvvis, cursor_style;  // cursor_style: the "Ss" extension
    std::string cursor_colour, cursor_colour_reset;  // the "Cs" and "Cr" extensions
    std::string smcup, rmcup, smkx, rmkx, bel, smacs, rmacs, enacs, acsc;
    int colours = 0;
    bool wraps_at_margin = false;
    bool defers_wrap = false;
    bool back_colour_erase = false;  // clearing fills with the current background
    // The character under a block cursor is drawn in its own colour, not
    // in its background's (st, kitty; VTE, which names itself xterm, says so in
    // its environment): a block of the text's colour would hide it.
    bool block_hides_text = false;
    // Key sequences the terminal describes, with the PC key code of each.
    std::vector<std::pair<std::string, KeyCode>> keys;

    bool CanAddressCursor() const { return !cup.empty(); }
};

// Reads TERM's entry; nullopt with a reason when there is none.
std::optional<TermCaps> LoadTermCaps(const std::string& term, std::string* why);

// Expands a parameterised capability (padding dropped).
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0);
// The same for a capability whose one parameter is text.
std::string ExpandCapText(const std::string& cap, const std::string& text);

ColourMode ChooseColourMode(const TermCaps& caps, bool no_colour);

}  // namespace varo
