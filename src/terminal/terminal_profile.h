// The table of terminal profiles: what terminfo cannot say of a terminal's cursor, one row per terminal, chosen once.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/palette.h"

namespace varo {

// How the program may change a terminal's own cursor.
enum class CursorShaping {
    kNone,                // it stays as the user has it
    kStyle,               // styles (DECSCUSR), where the terminal answered which it has
    kBlinkMode,           // the very-visible cursor makes it blink; the shape stays the user's
    kBlockByVeryVisible,  // cvvis is a block and cnorm the normal shape; it blinks by itself
    kOwnVeryVisible,      // the terminal's own very-visible cursor for both shapes
    kVeryVisible,         // the entry's very-visible cursor, undone by its cnorm, where it leaves the blink mode alone
};

// What the terminal said of itself; empty where it said nothing.
struct TerminalIdentity {
    std::string version;         // its answer to XTVERSION: "XTerm(379)"
    std::vector<int> secondary;  // the parameters of its secondary device attributes
};

// What the program does with one terminal's cursor, and how it tells that
// terminal. To add a terminal: a row above the first one that would take
// it (the most specific first), and its row in the tests' table.
struct TerminalProfile {
    std::string_view name;
    // How it says who it is: its version answer begins so; its secondary
    // attributes begin with these (-1: any version).
    std::string_view version_prefix = {};
    std::array<int, 2> secondary = {-1, -1};
    // Where it says nothing: TERM, or TERM up to a '-' or '.'.
    std::array<std::string_view, 3> families = {};
    // It answers the questions about its cursor (style, colour), and no
    // question of them shows on its screen.
    bool asks_cursor = false;
    CursorShaping shaping = CursorShaping::kNone;
    // The style code where its terminfo entry has none.
    std::string_view style_fallback = {};
    // The style it answers for the cursor the user configured, given back
    // as style 0 (which is that cursor); -1: it answers the style it has.
    int configured_style_answer = -1;
    // Its blinking setting is xterm's cursorBlink, which a blinking style
    // undoes (it is asked: DECRQM 13 and 14).
    bool blink_setting_xors = false;
    // Written once before the cursor is first changed, and on every way out.
    std::string_view keep = {}, back = {};
    // Its own normal and very-visible codes, where an entry that names it
    // may have another terminal's.
    std::string_view visible = {}, very_visible = {};
    // The cursor may have the colour of the text under it: the terminal
    // draws that text readable on it, in this fixed colour where it has one.
    bool colour = false;
    std::optional<Rgb> cursor_text = std::nullopt;
    // Where this was seen.
    std::string_view seen = {};
};

// The one profile for this terminal, and whether it said so itself.
struct ChosenProfile {
    const TerminalProfile* profile;
    bool told_by_answer;
};

// The first row the terminal's version answer names, else the first its
// secondary attributes name, else the first TERM names, else the last row.
ChosenProfile ChooseProfile(const TerminalIdentity& identity, std::string_view term);

}  // namespace varo
