// One row per terminal profile: the terminal as the tests play it, and what the program writes of its cursor there.
#pragma once

#include <ostream>

namespace varo::terminals {

// How the program changes the terminal's own cursor: DECSCUSR's blinking
// shapes, the blink mode, or neither.
enum class CursorChange { kStyle, kBlinkMode, kNone };

struct TerminalRow {
    const char* name;      // the profile the program chooses
    const char* term;      // TERM
    const char* variable;  // "NAME=value" in its environment, or ""
    // What the program writes of the cursor, "" for nothing:
    const char* keep;    // before it first changes it
    const char* block;   // overwrite to insert
    const char* hide;
    const char* show;    // shown again, to overwrite
    const char* back;    // on every way out, before it is shown as the user's
    CursorChange change;
    bool colour;  // the colour of the text under it, given back on every way out
};

inline void PrintTo(const TerminalRow& row, std::ostream* os) { *os << row.name << " (" << row.term << ")"; }

inline constexpr TerminalRow kTerminalRows[] = {
    {"kitty", "xterm-kitty", "", "", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[0 q", CursorChange::kStyle,
     true},
    {"tmux", "tmux-256color", "", "", "\x1b[1 q", "\x1b[?25l", "\x1b[34h\x1b[?25h\x1b[3 q", "\x1b[0 q",
     CursorChange::kStyle, false},
    {"screen", "screen-256color", "", "", "", "\x1b[?25l", "\x1b[34h\x1b[?25h\x1b[34l", "", CursorChange::kNone,
     false},
    // Its own cursor, not the xterm entry's codes, which screen would hand on.
    {"screen", "screen.xterm-256color", "", "", "", "\x1b[?25l", "\x1b[34h\x1b[?25h\x1b[34l", "",
     CursorChange::kNone, false},
    {"VTE", "xterm-256color", "VTE_VERSION=7006", "\x1b[?12s", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q",
     "\x1b[0 q\x1b[?12r", CursorChange::kStyle, false},
    {"xterm", "xterm-256color", "", "\x1b[?12s", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[0 q\x1b[?12r",
     CursorChange::kStyle, true},
    // VTE's variable, inherited into xterm, is no VTE.
    {"xterm", "xterm", "VTE_VERSION=7006", "\x1b[?12s", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q",
     "\x1b[0 q\x1b[?12r", CursorChange::kStyle, true},
    {"urxvt", "rxvt-unicode-256color", "", "\x1b[?12s", "", "\x1b[?25l", "\x1b[?25h\x1b[?12;25h", "\x1b[?12r",
     CursorChange::kBlinkMode, false},
    {"st", "st-256color", "", "", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[2 q", CursorChange::kStyle,
     false},
    {"alacritty", "alacritty", "", "", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[0 q",
     CursorChange::kStyle, false},
    {"mlterm", "mlterm", "", "", "", "\x1b[?25l", "\x1b[?25h", "", CursorChange::kNone, false},
    // Its cursor blinks by itself; its very-visible cursor is its block.
    {"Linux console", "linux", "", "", "\x1b[?25h\x1b[?8c", "\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c", "",
     CursorChange::kNone, false},
    {"default", "vt100", "", "", "", "", "", "", CursorChange::kNone, false},
};

}  // namespace varo::terminals
