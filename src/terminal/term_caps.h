#pragma once

#include <optional>
#include <string>
#include <string_view>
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
    std::string civis, cnorm, cvvis;
    // The terminal's own cursor is never given a colour; its shape and
    // blinking change only where the user's own can be given back:
    // cursor_style (DECSCUSR, the "Ss" extension) sets both, cursor_keep is
    // written on entry and cursor_back on every way out. Without a style,
    // cursor_blinks: cvvis makes it blink, where cnorm or cursor_back
    // undoes that.
    std::string cursor_style, cursor_keep, cursor_back;
    bool cursor_blinks = false;
    // Where the terminal resets its cursor colour to the user's own
    // (cursor_colour_back, written on every way out), cursor_colour ("Cs")
    // gives the cursor the colour of the text under it, as on the PC.
    std::string cursor_colour, cursor_colour_back;
    // The cursor blinks by itself, cvvis is its block and cnorm its normal
    // shape (the Linux console).
    bool block_by_cvvis = false;
    std::string smcup, rmcup, smkx, rmkx, bel, smacs, rmacs, enacs, acsc;
    int colours = 0;
    bool wraps_at_margin = false;
    bool defers_wrap = false;
    bool back_colour_erase = false;  // clearing fills with the current background
    // Key sequences the terminal describes, with the PC key code of each.
    std::vector<std::pair<std::string, KeyCode>> keys;

    bool CanAddressCursor() const { return !cup.empty(); }
};

// Reads TERM's entry; nullopt with a reason when there is none.
std::optional<TermCaps> LoadTermCaps(const std::string& term, std::string* why);

// Expands a parameterised capability (padding dropped).
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0);

// Expands a capability whose parameter is text (%p1%s).
std::string ExpandTextCap(const std::string& cap, const std::string& text);

ColourMode ChooseColourMode(const TermCaps& caps, bool no_colour);

// VTE names itself xterm-256color and is told only by VTE_VERSION, which a
// program inherits wherever its environment came from a VTE shell (xterm,
// tmux or ssh started there): the variable counts only beside VTE's TERM.
bool IsVte(std::string_view term, const char* vte_version);

// VTE draws its cursor as the cell reversed, the character readable while
// lit; a colour given to the cursor would hide that character.
void LeaveCursorColourToVte(TermCaps& caps);

}  // namespace varo
