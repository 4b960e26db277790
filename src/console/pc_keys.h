#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace varo {

// A PC key code: one byte, or byte 0 followed by the scan code.
using KeyCode = std::string;

// The keys the program knows by name.
enum class PcKeyId {
    kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kInsert, kDelete, kShiftTab, kCtrlHome, kCtrlEnd,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kEnter, kEsc, kTab, kBackspace, kSpace, kPrint,
};

// The codes the PC's BIOS gave for a key held with Shift, Ctrl or Alt
// (Alt before Ctrl before Shift, as the BIOS looked); empty where it gave
// none, which nothing accepts.
struct ModifiedCodes {
    std::string_view shift, ctrl, alt;
};

// One PC key: its code, the terminfo capability that names its sequence,
// the usual sequences of xterm, rxvt, screen and the Linux console for
// terminals whose entry lacks it, its name in key scripts, the Windows
// virtual-key code of the key (0 for a combination: its key's row has its
// code), its codes with a modifier, and the terminfo capability that names
// it held with Shift (ncurses names it with other modifiers by adding
// xterm's modifier number: kLFT5 is Ctrl-Left).
struct PcKey {
    PcKeyId id;
    std::string_view code;
    std::string_view terminfo;  // empty when no capability names it
    std::array<std::string_view, 4> fallbacks;
    std::string_view script_name;
    int virtual_key = 0;
    ModifiedCodes modified = {};
    std::string_view shifted_terminfo = {};
};

// To add a key: one row here, and a name in PcKeyId. The decoder, the
// terminfo lookups, the Windows console and the page, the key scripts and
// the form's key lists read it. The modified codes are the enhanced
// keyboard's BIOS's: Shift leaves the grey keys as they are (the keyboard
// lifts Shift around them) and moves F1 to F12 to codes of their own.
inline constexpr std::array<PcKey, 31> kPcKeys = {{
    {PcKeyId::kUp, {"\0\x48", 2}, "kcuu1", {"\x1b[A", "\x1bOA"}, "up", 0x26,
     {{"\0\x48", 2}, {"\0\x8D", 2}, {"\0\x98", 2}}, "kUP"},
    {PcKeyId::kDown, {"\0\x50", 2}, "kcud1", {"\x1b[B", "\x1bOB"}, "down", 0x28,
     {{"\0\x50", 2}, {"\0\x91", 2}, {"\0\xA0", 2}}, "kDN"},
    {PcKeyId::kLeft, {"\0\x4B", 2}, "kcub1", {"\x1b[D", "\x1bOD"}, "left", 0x25,
     {{"\0\x4B", 2}, {"\0\x73", 2}, {"\0\x9B", 2}}, "kLFT"},
    {PcKeyId::kRight, {"\0\x4D", 2}, "kcuf1", {"\x1b[C", "\x1bOC"}, "right", 0x27,
     {{"\0\x4D", 2}, {"\0\x74", 2}, {"\0\x9D", 2}}, "kRIT"},
    {PcKeyId::kHome, {"\0\x47", 2}, "khome", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, "home", 0x24,
     {{"\0\x47", 2}, {"\0\x77", 2}, {"\0\x97", 2}}, "kHOM"},
    {PcKeyId::kEnd, {"\0\x4F", 2}, "kend", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, "end", 0x23,
     {{"\0\x4F", 2}, {"\0\x75", 2}, {"\0\x9F", 2}}, "kEND"},
    {PcKeyId::kPgUp, {"\0\x49", 2}, "kpp", {"\x1b[5~"}, "pgup", 0x21,
     {{"\0\x49", 2}, {"\0\x84", 2}, {"\0\x99", 2}}, "kPRV"},
    {PcKeyId::kPgDn, {"\0\x51", 2}, "knp", {"\x1b[6~"}, "pgdn", 0x22,
     {{"\0\x51", 2}, {"\0\x76", 2}, {"\0\xA1", 2}}, "kNXT"},
    {PcKeyId::kInsert, {"\0\x52", 2}, "kich1", {"\x1b[2~"}, "ins", 0x2D,
     {{"\0\x52", 2}, {"\0\x92", 2}, {"\0\xA2", 2}}, "kIC"},
    {PcKeyId::kDelete, {"\0\x53", 2}, "kdch1", {"\x1b[3~"}, "del", 0x2E,
     {{"\0\x53", 2}, {"\0\x93", 2}, {"\0\xA3", 2}}, "kDC"},
    {PcKeyId::kShiftTab, {"\0\x0F", 2}, "kcbt", {"\x1b[Z"}, "s-tab"},
    // Terminals send these as their keys held with Ctrl: the decoder finds
    // them by the Home and End rows.
    {PcKeyId::kCtrlHome, {"\0\x77", 2}, "", {}, "c-home"},
    {PcKeyId::kCtrlEnd, {"\0\x75", 2}, "", {}, "c-end"},
    {PcKeyId::kF1, {"\0\x3B", 2}, "kf1", {"\x1bOP", "\x1b[11~", "\x1b[[A"}, "f1", 0x70,
     {{"\0\x54", 2}, {"\0\x5E", 2}, {"\0\x68", 2}}},
    {PcKeyId::kF2, {"\0\x3C", 2}, "kf2", {"\x1bOQ", "\x1b[12~", "\x1b[[B"}, "f2", 0x71,
     {{"\0\x55", 2}, {"\0\x5F", 2}, {"\0\x69", 2}}},
    {PcKeyId::kF3, {"\0\x3D", 2}, "kf3", {"\x1bOR", "\x1b[13~", "\x1b[[C"}, "f3", 0x72,
     {{"\0\x56", 2}, {"\0\x60", 2}, {"\0\x6A", 2}}},
    {PcKeyId::kF4, {"\0\x3E", 2}, "kf4", {"\x1bOS", "\x1b[14~", "\x1b[[D"}, "f4", 0x73,
     {{"\0\x57", 2}, {"\0\x61", 2}, {"\0\x6B", 2}}},
    {PcKeyId::kF5, {"\0\x3F", 2}, "kf5", {"\x1b[15~", "\x1b[[E"}, "f5", 0x74,
     {{"\0\x58", 2}, {"\0\x62", 2}, {"\0\x6C", 2}}},
    {PcKeyId::kF6, {"\0\x40", 2}, "kf6", {"\x1b[17~"}, "f6", 0x75,
     {{"\0\x59", 2}, {"\0\x63", 2}, {"\0\x6D", 2}}},
    {PcKeyId::kF7, {"\0\x41", 2}, "kf7", {"\x1b[18~"}, "f7", 0x76,
     {{"\0\x5A", 2}, {"\0\x64", 2}, {"\0\x6E", 2}}},
    {PcKeyId::kF8, {"\0\x42", 2}, "kf8", {"\x1b[19~"}, "f8", 0x77,
     {{"\0\x5B", 2}, {"\0\x65", 2}, {"\0\x6F", 2}}},
    {PcKeyId::kF9, {"\0\x43", 2}, "kf9", {"\x1b[20~"}, "f9", 0x78,
     {{"\0\x5C", 2}, {"\0\x66", 2}, {"\0\x70", 2}}},
    {PcKeyId::kF10, {"\0\x44", 2}, "kf10", {"\x1b[21~"}, "f10", 0x79,
     {{"\0\x5D", 2}, {"\0\x67", 2}, {"\0\x71", 2}}},
    {PcKeyId::kF11, {"\0\x85", 2}, "kf11", {"\x1b[23~"}, "f11", 0x7A,
     {{"\0\x87", 2}, {"\0\x89", 2}, {"\0\x8B", 2}}},
    {PcKeyId::kF12, {"\0\x86", 2}, "kf12", {"\x1b[24~"}, "f12", 0x7B,
     {{"\0\x88", 2}, {"\0\x8A", 2}, {"\0\x8C", 2}}},
    {PcKeyId::kEnter, "\r", "kent", {"\x1bOM"}, "enter", 0x0D, {"\r", "\n", {"\0\x1C", 2}}},
    {PcKeyId::kEsc, "\x1b", "", {}, "esc", 0x1B, {"\x1b", "\x1b", {"\0\x01", 2}}},
    {PcKeyId::kTab, "\t", "", {}, "tab", 0x09, {{"\0\x0F", 2}, {"\0\x94", 2}, {"\0\xA5", 2}}},
    {PcKeyId::kBackspace, "\b", "kbs", {}, "bs", 0x08, {"\b", "\x7f", {"\0\x0E", 2}}},
    {PcKeyId::kSpace, " ", "", {}, "space", 0x20, {" ", " ", " "}},
    // The PC's BIOS took PrtSc itself; Ctrl-PrtSc's code stands for it
    // where a terminal sends a Print key.
    {PcKeyId::kPrint, {"\0\x72", 2}, "kprt", {}, "print", 0x2C, {{"\0\x72", 2}, {"\0\x72", 2}, {}}},
}};

constexpr const PcKey& FindPcKey(PcKeyId id) {
    for (const PcKey& key : kPcKeys)
        if (key.id == id) return key;
    return kPcKeys[0];  // every id has a row; never reached
}

constexpr std::string_view PcKeyCode(PcKeyId id) { return FindPcKey(id).code; }

// The combinations the form names are their keys held with the modifier.
static_assert(FindPcKey(PcKeyId::kTab).modified.shift == PcKeyCode(PcKeyId::kShiftTab));
static_assert(FindPcKey(PcKeyId::kHome).modified.ctrl == PcKeyCode(PcKeyId::kCtrlHome));
static_assert(FindPcKey(PcKeyId::kEnd).modified.ctrl == PcKeyCode(PcKeyId::kCtrlEnd));

inline constexpr int kFunctionKeys = 12;

// The code of function key n (1 to 12).
constexpr std::string_view FunctionKeyCode(int n) {
    return PcKeyCode(static_cast<PcKeyId>(static_cast<int>(PcKeyId::kF1) + n - 1));
}

// The number of a function key (1 to 12); 0 for any other key.
constexpr int FunctionKeyNumber(PcKeyId id) {
    const int n = static_cast<int>(id) - static_cast<int>(PcKeyId::kF1) + 1;
    return n >= 1 && n <= kFunctionKeys ? n : 0;
}

// The code of a key the PC keyboard has no code for; nothing accepts it.
inline const KeyCode kUnknownKey{"\0\0", 2};

// Which of Shift, Ctrl and Alt are held with a key.
struct Modifiers {
    bool shift = false, ctrl = false, alt = false;

    friend constexpr Modifiers operator|(Modifiers a, Modifiers b) {
        return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
    }
    friend constexpr bool operator==(Modifiers, Modifiers) = default;
};

// The code the BIOS gave for the key with those held, looked at as it did:
// Alt, then Ctrl, then Shift; the key nothing accepts where it gave none.
inline KeyCode CodeWith(const PcKey& key, Modifiers held) {
    const std::string_view code = held.alt    ? key.modified.alt
                                  : held.ctrl  ? key.modified.ctrl
                                  : held.shift ? key.modified.shift
                                               : key.code;
    return code.empty() ? kUnknownKey : KeyCode(code);
}

// A key of the table and what is held with it.
struct HeldKey {
    const PcKey* key = nullptr;
    Modifiers held;
};

// The key whose code this is, alone or held with a modifier; a
// combination's row gives its key's (Shift-Tab is Tab with Shift). No key
// for a code that is none of the table's keys (a letter, the unknown key).
constexpr HeldKey KeyOfCode(std::string_view code) {
    for (const PcKey& key : kPcKeys)
        if (key.virtual_key != 0 && key.code == code) return {&key, {}};
    for (const PcKey& key : kPcKeys) {
        if (key.virtual_key == 0) continue;
        if (code == key.modified.alt) return {&key, {.alt = true}};
        if (code == key.modified.ctrl) return {&key, {.ctrl = true}};
        if (code == key.modified.shift) return {&key, {.shift = true}};
    }
    return {};
}
static_assert(KeyOfCode(PcKeyCode(PcKeyId::kShiftTab)).key == &FindPcKey(PcKeyId::kTab));

}  // namespace varo

