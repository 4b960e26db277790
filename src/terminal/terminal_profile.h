// The table of terminal profiles: what terminfo cannot say of a terminal's cursor, one row per terminal, chosen once.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace varo {

// How the program may change a terminal's own cursor.
enum class CursorShaping {
    kNone,              // it stays as the user has it
    kStyle,             // styles (DECSCUSR): a blinking underline and block
    kBlinkMode,         // the very-visible cursor makes it blink; the shape stays the user's
    kBlockByVeryVisible,  // cvvis is a block and cnorm the normal shape; it blinks by itself
    kOwnVeryVisible,    // the terminal's own very-visible cursor for both shapes
    kEntrysOwn,         // what the terminfo entry gives back: its style reset, or cvvis undone by cnorm
};

// What the program does with one terminal's cursor, and how it tells
// that terminal. To add a terminal: a row above the first one that would
// take it (the most specific first), and its row in the tests' table.
struct TerminalProfile {
    std::string_view name;
    // TERM, or TERM up to a '-' or '.', of the terminal.
    std::array<std::string_view, 3> families = {};
    // A variable the terminal sets, believed only beside one of its TERMs:
    // a program inherits it from wherever its environment came from.
    std::string_view variable = {};
    CursorShaping shaping = CursorShaping::kNone;
    // The style code where its terminfo entry has none.
    std::string_view style_fallback = {};
    // Written once before the cursor is first changed, and on every way out.
    std::string_view keep = {}, back = {};
    // Its own normal and very-visible codes, where an entry that names it
    // may have another terminal's.
    std::string_view visible = {}, very_visible = {};
    // The cursor may have the colour of the text under it: the terminal
    // draws that text readable on it.
    bool colour = false;
    // Where this was seen.
    std::string_view seen = {};
};

// The one profile for this terminal: the first row whose family TERM is
// (and whose variable, where it has one, is set), else the last row.
// `variable` looks a variable up, as getenv does.
const TerminalProfile& ChooseProfile(std::string_view term, const std::function<const char*(const char*)>& variable);

}  // namespace varo
