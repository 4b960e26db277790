// How terminals send the keys the form reads, alone and held with Shift, Ctrl and Alt, in the forms of each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/pc_keys.h"

namespace varo::terminals {

// Whose forms a terminal sends its keys in, as seen from each with the
// keypad mode the program sets:
// - xterm's: xterm, vte's terminals, kitty, alacritty, st, mlterm, tmux,
//   and screen inside one of them: a key's sequence with the parameter
//   1 + Shift 1 + Alt 2 + Ctrl 4 (ESC [ 1 ; 5 D, ESC [ 3 ; 2 ~);
// - konsole's: xterm's, but F1 to F4 as ESC O m P;
// - rxvt's: urxvt, and screen inside it: ESC [ d and ESC O d for Shift and
//   Ctrl with an arrow, $ ^ @ for Shift, Ctrl and both with the others, its
//   shifted function keys numbered as the VT220's F11 to F20 (Shift-F1 is
//   F11), Alt as Esc before the key's sequence;
// - the Linux console's: Shift-F1 to Shift-F8 as its F13 to F20, Alt as Esc
//   before a key of one byte; nothing else held is told apart.
// Every one sends Alt with Tab, Enter, Backspace or Space as Esc and the key
// (the Linux console's Alt-Tab is its Shift-Tab; xterm itself, as it comes,
// sends characters of the upper half instead, Alt-Tab as U+0089).
enum class KeyForm { kXterm, kKonsole, kRxvt, kLinux };

// What a terminal sends for a key held so.
struct Sent {
    std::string bytes;
    // False where the bytes are another key's too: rxvt's Shift-F1 is its
    // F11, its Shift-F3 the F13 that terminfo, numbering as xterm does,
    // takes for Shift-F1. The key is refused as on the PC, under another
    // key's code.
    bool pc_code = true;
};

namespace detail {

struct FormKey {
    std::string_view name;
    char letter;      // the last byte of its CSI and SS3 sequences, or 0
    int number;       // n of its ESC [ n ~, or 0
    char ss3_letter;  // 'P' to 'S' for F1 to F4: SS3 alone, never CSI
    int function;     // 1 to 12 for a function key
};

inline constexpr FormKey kFormKeys[] = {
    {"Up", 'A', 0, 0, 0},     {"Down", 'B', 0, 0, 0},   {"Right", 'C', 0, 0, 0},  {"Left", 'D', 0, 0, 0},
    {"Home", 'H', 0, 0, 0},   {"End", 'F', 0, 0, 0},    {"Ins", 0, 2, 0, 0},      {"Del", 0, 3, 0, 0},
    {"PgUp", 0, 5, 0, 0},     {"PgDn", 0, 6, 0, 0},     {"F1", 'P', 11, 'P', 1},  {"F2", 'Q', 12, 'Q', 2},
    {"F3", 'R', 13, 'R', 3},  {"F4", 'S', 14, 'S', 4},  {"F5", 0, 15, 0, 5},      {"F6", 0, 17, 0, 6},
    {"F7", 0, 18, 0, 7},      {"F8", 0, 19, 0, 8},      {"F9", 0, 20, 0, 9},      {"F10", 0, 21, 0, 10},
    {"F11", 0, 23, 0, 11},    {"F12", 0, 24, 0, 12},
};

inline const FormKey* FindFormKey(std::string_view name) {
    for (const FormKey& key : kFormKeys)
        if (key.name == name) return &key;
    return nullptr;
}

inline const std::string kEsc = "\x1b";

inline int XtermParameter(Modifiers held) {
    return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0);
}

// The VT220's numbers of F1 to F20 in ESC [ n ~.
inline int Vt220Number(int function) {
    constexpr int kNumbers[] = {0, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    return function >= 1 && function <= 20 ? kNumbers[function] : 0;
}

// Tab, Enter, Backspace, Space and Esc: one byte, or Esc before it with
// Alt. The Linux console sends Shift-Tab as Esc Tab, as it sends Alt-Tab.
inline std::optional<Sent> OneByteKey(std::string_view name, Modifiers held, bool linux_console) {
    if (name == "Tab" && linux_console) {
        if (held == Modifiers{.shift = true}) return Sent{"\x1b\t"};
        return std::nullopt;
    }
    if (name == "Tab" && held.shift && !held.ctrl) return Sent{(held.alt ? kEsc : "") + "\x1b[Z"};
    if (!held.alt || name == "Esc") return std::nullopt;  // the plain key's byte; Alt-Esc is Esc twice
    if (name == "Tab" && !held.shift) return Sent{kEsc + "\t"};
    if (name == "Enter") return Sent{kEsc + "\r"};
    if (name == "Backspace") return Sent{kEsc + (held.ctrl ? "\b" : "\x7f")};
    if (name == "Space" && !held.ctrl) return Sent{kEsc + " "};
    return std::nullopt;  // Ctrl-Space is NUL; Ctrl-Shift-Tab is Shift-Tab
}

inline std::string XtermPlain(const FormKey& key) {
    if (key.letter != 0) return std::string("\x1bO") + key.letter;
    return "\x1b[" + std::to_string(key.number) + "~";
}

inline std::optional<Sent> Xterm(const FormKey& key, Modifiers held, bool konsole) {
    if (held == Modifiers{}) return Sent{XtermPlain(key)};
    const std::string m = std::to_string(XtermParameter(held));
    if (konsole && key.ss3_letter != 0) return Sent{"\x1bO" + m + key.ss3_letter};
    if (key.letter != 0) return Sent{"\x1b[1;" + m + key.letter};
    return Sent{"\x1b[" + std::to_string(key.number) + ";" + m + "~"};
}

inline std::optional<Sent> Rxvt(const FormKey& key, Modifiers held) {
    if (held.alt) {
        std::optional<Sent> sent = Rxvt(key, {.shift = held.shift, .ctrl = held.ctrl});
        if (sent) sent->bytes = kEsc + sent->bytes;
        return sent;
    }
    const bool arrow = key.letter >= 'A' && key.letter <= 'D';
    if (arrow) {
        const char small = static_cast<char>(key.letter - 'A' + 'a');
        if (held.shift && held.ctrl) return std::nullopt;  // the Shift form again
        if (held.shift) return Sent{std::string("\x1b[") + small};
        if (held.ctrl) return Sent{std::string("\x1bO") + small};
        return Sent{std::string("\x1b[") + key.letter};
    }
    const int home_end = key.name == "Home" ? 7 : key.name == "End" ? 8 : 0;
    int number = home_end != 0 ? home_end : key.function != 0 ? Vt220Number(key.function) : key.number;
    bool pc_code = true;
    // Shift moves a function key ten on: Shift-F1 is F11, Shift-F3 F13;
    // only F11 and F12 keep their numbers, with Shift's $.
    const bool numbered_on = held.shift && key.function != 0 && key.function <= 10;
    if (numbered_on) {
        number = Vt220Number(key.function + 10);
        pc_code = false;
    }
    const char last = numbered_on ? (held.ctrl ? '^' : '~')
                      : held.shift && held.ctrl ? '@'
                      : held.shift              ? '$'
                      : held.ctrl               ? '^'
                                                : '~';
    return Sent{"\x1b[" + std::to_string(number) + last, pc_code};
}

inline std::optional<Sent> Linux(const FormKey& key, Modifiers held) {
    if (held == Modifiers{.shift = true} && key.function >= 1 && key.function <= 8)
        return Sent{"\x1b[" + std::to_string(Vt220Number(key.function + 12)) + "~"};
    return std::nullopt;
}

}  // namespace detail

// The bytes for the key of that name (bios::Key's names) with those held;
// nothing where the terminal sends none of its own: the plain key's, or
// another combination's, or nothing at all.
inline std::optional<Sent> SentFor(KeyForm form, std::string_view name, Modifiers held) {
    const detail::FormKey* key = detail::FindFormKey(name);
    if (key == nullptr) return detail::OneByteKey(name, held, form == KeyForm::kLinux);
    switch (form) {
        case KeyForm::kXterm: return detail::Xterm(*key, held, false);
        case KeyForm::kKonsole: return detail::Xterm(*key, held, true);
        case KeyForm::kRxvt: return detail::Rxvt(*key, held);
        case KeyForm::kLinux: return detail::Linux(*key, held);
    }
    return std::nullopt;
}

}  // namespace varo::terminals
