// What a terminal's terminfo entry says: the strings, numbers and keys the backend uses.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "terminal/key_decoder.h"

namespace varo {

enum class ColourMode { kMono, k8, k16, k256 };

// The terminfo strings the terminal backend uses, copied out of ncurses'
// terminfo database so the writer and the key decoder are plain code; what
// terminfo cannot say of a terminal is its profile's.
struct TermCaps {
    std::string name;
    std::string cup, clear, el, sgr0, setaf, setab, bold, blink, rev;
    std::string civis, cnorm, cvvis;
    std::string cursor_style, cursor_style_reset;  // the "Ss" and "Se" extensions (DECSCUSR)
    std::string smcup, rmcup, smkx, rmkx, bel, smacs, rmacs, enacs, acsc;
    int colours = 0;
    bool wraps_at_margin = false;
    bool defers_wrap = false;
    bool back_colour_erase = false;  // clearing fills with the current background
    // Key sequences the terminal describes, with the PC key code of each.
    NamedKeys keys;

    bool CanAddressCursor() const { return !cup.empty(); }
};

// Reads TERM's entry; nullopt with a reason when there is none.
std::optional<TermCaps> LoadTermCaps(const std::string& term, std::string* why);

// Expands a parameterised capability (padding dropped).
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0);

ColourMode ChooseColourMode(const TermCaps& caps, bool no_colour);

}  // namespace varo
