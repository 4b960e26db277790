// One row per terminal profile: the terminal as the tests play it, its answers, and what the program writes of its cursor.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

namespace varo::terminals {

// How the program changes the terminal's own cursor: DECSCUSR's shapes,
// the blink mode, or neither.
enum class CursorChange { kStyle, kBlinkMode, kNone };

struct TerminalRow {
    const char* label;     // the terminal, and the user's cursor in it
    const char* profile;   // the profile the program chooses
    const char* term;      // TERM
    const char* variable;  // "NAME=value" in its environment, or ""
    // Its answers as it writes them, "" where it says nothing, as seen:
    const char* version;        // to XTVERSION
    const char* secondary;      // to the secondary device attributes
    const char* primary;        // to the primary ones
    const char* style;          // to DECRQSS of the cursor style: the user's
    const char* colour;         // to OSC 12 ?: the user's cursor colour
    const char* blink_setting;  // to DECRQM 13 (xterm's cursorBlink)
    const char* blink_xor;      // to DECRQM 14
    bool palette;               // to OSC 4 ?, as xterm's palette
    // What the program writes of the cursor, "" for nothing:
    const char* keep;         // before it first changes it
    const char* block;        // overwrite to insert
    const char* hide;
    const char* show;         // shown again, to overwrite
    const char* back;         // on every way out, before it is shown as the user's
    const char* colour_back;  // the user's colour, where the cursor takes the text's
    CursorChange change;
    bool asks_cursor;  // it is asked what its cursor is (strings another terminal would show)
};

inline void PrintTo(const TerminalRow& row, std::ostream* os) { *os << row.label; }

inline constexpr const char* kXtermVersion = "\x1bP>|XTerm(379)\x1b\\";
inline constexpr const char* kXtermSecondary = "\x1b[>41;379;0c";
inline constexpr const char* kXtermPrimary = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
inline constexpr const char* kXtermWhite = "\x1b]12;rgb:ffff/ffff/ffff\a";
inline constexpr const char* kSteadyBlockAnswer = "\x1bP1$r2 q\x1b\\";

inline constexpr TerminalRow kTerminalRows[] = {
    // The first row is the tests' own terminal.
    {"xterm", "xterm", "xterm-256color", "", kXtermVersion, kXtermSecondary, kXtermPrimary, kSteadyBlockAnswer,
     kXtermWhite, "\x1b[?13;2$y", "\x1b[?14;3$y", true, "", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[2 q",
     kXtermWhite, CursorChange::kStyle, true},
    // cursorBlink: a blinking style would stop it blinking; a steady one blinks.
    {"xterm, blinking by its setting", "xterm", "xterm-256color", "", kXtermVersion, kXtermSecondary, kXtermPrimary,
     kSteadyBlockAnswer, kXtermWhite, "\x1b[?13;1$y", "\x1b[?14;3$y", true, "", "\x1b[2 q", "\x1b[?25l",
     "\x1b[?25h\x1b[4 q", "\x1b[2 q", kXtermWhite, CursorChange::kStyle, true},
    // cursorUnderLine, or the shell's printf '\e[4 q\e]12;green\a'.
    {"xterm, the user's green underline", "xterm", "xterm-256color", "", kXtermVersion, kXtermSecondary,
     kXtermPrimary, "\x1bP1$r4 q\x1b\\", "\x1b]12;rgb:0000/ffff/0000\a", "\x1b[?13;2$y", "\x1b[?14;3$y", true, "",
     "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[4 q", "\x1b]12;rgb:0000/ffff/0000\a", CursorChange::kStyle,
     true},
    // VTE's variable, inherited from the shell xterm was started in.
    {"xterm from a VTE shell", "xterm", "xterm-256color", "VTE_VERSION=7006", kXtermVersion, kXtermSecondary,
     kXtermPrimary, kSteadyBlockAnswer, kXtermWhite, "\x1b[?13;2$y", "\x1b[?14;3$y", true, "", "\x1b[1 q",
     "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[2 q", kXtermWhite, CursorChange::kStyle, true},
    // Told by TERM alone: nothing asked, nothing changed that could not come back.
    {"xterm answering nothing", "xterm", "xterm-256color", "", "", "", "", "", "", "", "", false, "", "",
     "\x1b[?25l", "\x1b[?25h", "", "", CursorChange::kNone, false},
    {"VTE", "VTE", "xterm-256color", "", "", "\x1b[>65;7006;1c", "\x1b[?65;1;9c", "\x1bP1$r0 q\x1b\\",
     "\x1b]12;rgb:ffff/ffff/ffff\x1b\\", "\x1b[?13;4$y", "\x1b[?14;4$y", true, "", "\x1b[1 q", "\x1b[?25l",
     "\x1b[?25h\x1b[3 q", "\x1b[0 q", "", CursorChange::kStyle, true},
    // Style 1 is its configured cursor, given back as style 0.
    {"kitty", "kitty", "xterm-kitty", "", "\x1bP>|kitty(0.26.5)\x1b\\", "\x1b[>1;4000;26c", "\x1b[?62;c",
     "\x1bP1$r1 q\x1b\\", "\x1b]12;rgb:cccc/cccc/cccc\x1b\\", "\x1b[?13;0$y", "\x1b[?14;0$y", true, "", "\x1b[1 q",
     "\x1b[?25l", "\x1b[?25h\x1b[3 q", "\x1b[0 q", "\x1b]12;rgb:cccc/cccc/cccc\a", CursorChange::kStyle, true},
    {"konsole", "konsole", "xterm-256color", "", "\x1bP>|Konsole 22.12.3\x1b\\", "\x1b[>1;115;0c", "\x1b[?62;1;4c",
     "", "", "", "", true, "", "", "\x1b[?25l", "\x1b[?25h", "", "", CursorChange::kNone, false},
    {"tmux", "tmux", "tmux-256color", "", "\x1bP>|tmux 3.3a\x1b\\", "\x1b[>84;0;0c", "\x1b[?1;2c", "", "", "", "",
     false, "", "", "\x1b[?25l", "\x1b[34h\x1b[?25h", "", "", CursorChange::kNone, false},
    // Its own very-visible cursor, also where the entry names xterm's codes.
    {"screen", "screen", "screen-256color", "", "", "\x1b[>83;40900;0c", "\x1b[?1;2c", "", "", "", "", false, "",
     "", "\x1b[?25l", "\x1b[34h\x1b[?25h\x1b[34l", "", "", CursorChange::kNone, false},
    {"screen, xterm's entry", "screen", "screen.xterm-256color", "", "", "\x1b[>83;40900;0c", "\x1b[?1;2c", "", "",
     "", "", false, "", "", "\x1b[?25l", "\x1b[34h\x1b[?25h\x1b[34l", "", "", CursorChange::kNone, false},
    {"urxvt", "urxvt", "rxvt-unicode-256color", "", "", "\x1b[>85;95;0c", "\x1b[?1;2c", "", "", "\x1b[?13;0$y",
     "\x1b[?14;0$y", true, "\x1b[?12s", "", "\x1b[?25l", "\x1b[?25h\x1b[?12;25h", "\x1b[?12r", "",
     CursorChange::kBlinkMode, false},
    {"mlterm", "mlterm", "mlterm", "", "", "\x1b[>24;279;0c", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     kSteadyBlockAnswer, "", "\x1b[?13;0$y", "\x1b[?14;0$y", true, "", "\x1b[1 q", "\x1b[?25l", "\x1b[?25h\x1b[3 q",
     "\x1b[2 q", "", CursorChange::kStyle, true},
    {"st", "st", "st-256color", "", "", "", "\x1b[?6c", "", "\x1b]12;rgb:cccc/cccc/cccc\a", "", "", true, "", "",
     "\x1b[?25l", "\x1b[?25h", "", "", CursorChange::kNone, false},
    {"alacritty", "alacritty", "alacritty", "", "", "\x1b[>0;1700;1c", "\x1b[?6c", "",
     "\x1b]12;rgb:0000/0000/0000\a", "", "", true, "", "", "\x1b[?25l", "\x1b[?25h", "", "", CursorChange::kNone,
     false},
    // Its cursor blinks by itself; its very-visible cursor is its block.
    {"Linux console", "Linux console", "linux", "", "", "", "\x1b[?6c", "", "", "", "", false, "",
     "\x1b[?25h\x1b[?8c", "\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c", "", "", CursorChange::kNone, false},
    {"VT100", "default", "vt100", "", "", "", "\x1b[?1;2c", "", "", "", "", false, "", "", "", "", "", "",
     CursorChange::kNone, false},
};

// xterm's first sixteen palette colours, as it answers them.
inline constexpr const char* kXtermPalette[] = {
    "0000/0000/0000", "cdcd/0000/0000", "0000/cdcd/0000", "cdcd/cdcd/0000", "0000/0000/eeee", "cdcd/0000/cdcd",
    "0000/cdcd/cdcd", "e5e5/e5e5/e5e5", "7f7f/7f7f/7f7f", "ffff/0000/0000", "0000/ffff/0000", "ffff/ffff/0000",
    "5c5c/5c5c/ffff", "ffff/0000/ffff", "0000/ffff/ffff", "ffff/ffff/ffff"};

// What the row's terminal answers to the questions written in `output`
// from `*read` on, in order; `*read` moves past the last one answered,
// and a question cut short waits for its end.
inline std::string AnswersTo(const TerminalRow& row, std::string_view output, std::size_t* read) {
    const std::pair<std::string_view, const char*> questions[] = {
        {"\x1b[>0q", row.version},         {"\x1b[>c", row.secondary},
        {"\x1b[c", row.primary},           {"\x1bP$q q\x1b\\", row.style},
        {"\x1b]12;?\a", row.colour},       {"\x1b[?13$p", row.blink_setting},
        {"\x1b[?14$p", row.blink_xor},
    };
    constexpr std::string_view kPalette = "\x1b]4;";
    std::string answers;
    for (;;) {
        std::size_t first = std::string_view::npos, length = 0;
        std::string answer;
        for (const auto& [question, reply] : questions) {
            const std::size_t at = output.find(question, *read);
            if (at < first) {
                first = at;
                length = question.size();
                answer = reply;
            }
        }
        const std::size_t palette = output.find(kPalette, *read);
        if (palette < first) {
            const std::size_t end = output.find('\a', palette);
            if (end == std::string_view::npos) break;  // the rest of it still to come
            const std::string_view body = output.substr(palette + kPalette.size(), end - palette - kPalette.size());
            const int index = std::atoi(std::string(body).c_str());
            first = palette;
            length = end + 1 - palette;
            answer.clear();
            if (row.palette && body.ends_with(";?") && index >= 0 && index < 16)
                answer = "\x1b]4;" + std::to_string(index) + ";rgb:" + kXtermPalette[index] + "\a";
        }
        if (first == std::string_view::npos) break;
        answers += answer;
        *read = first + length;
    }
    return answers;
}

}  // namespace varo::terminals
