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

// The Windows console's name for a key: its virtual-key code, with Ctrl
// or Shift where the PC key is a combination.
struct WindowsKey {
    int virtual_key = 0;
    bool ctrl = false;
    bool shift = false;
};

// One PC key: its code, the terminfo capability that names its sequence,
// the usual sequences of xterm, rxvt, screen and the Linux console for
// terminals whose entry lacks it, its name in key scripts, and the Windows
// console's key.
struct PcKey {
    PcKeyId id;
    std::string_view code;
    std::string_view terminfo;  // empty when no capability names it
    std::array<std::string_view, 4> fallbacks;
    std::string_view script_name;
    WindowsKey windows;
};

// To add a key: one row here, and a name in PcKeyId. The decoder, the
// terminfo lookups, the Windows console, the key scripts and the form's key
// lists read it.
inline constexpr std::array<PcKey, 31> kPcKeys = {{
    {PcKeyId::kUp, {"\0\x48", 2}, "kcuu1", {"\x1b[A", "\x1bOA"}, "up", {0x26}},
    {PcKeyId::kDown, {"\0\x50", 2}, "kcud1", {"\x1b[B", "\x1bOB"}, "down", {0x28}},
    {PcKeyId::kLeft, {"\0\x4B", 2}, "kcub1", {"\x1b[D", "\x1bOD"}, "left", {0x25}},
    {PcKeyId::kRight, {"\0\x4D", 2}, "kcuf1", {"\x1b[C", "\x1bOC"}, "right", {0x27}},
    {PcKeyId::kHome, {"\0\x47", 2}, "khome", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, "home", {0x24}},
    {PcKeyId::kEnd, {"\0\x4F", 2}, "kend", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, "end", {0x23}},
    {PcKeyId::kPgUp, {"\0\x49", 2}, "kpp", {"\x1b[5~"}, "pgup", {0x21}},
    {PcKeyId::kPgDn, {"\0\x51", 2}, "knp", {"\x1b[6~"}, "pgdn", {0x22}},
    {PcKeyId::kInsert, {"\0\x52", 2}, "kich1", {"\x1b[2~"}, "ins", {0x2D}},
    {PcKeyId::kDelete, {"\0\x53", 2}, "kdch1", {"\x1b[3~"}, "del", {0x2E}},
    {PcKeyId::kShiftTab, {"\0\x0F", 2}, "kcbt", {"\x1b[Z"}, "s-tab", {0x09, false, true}},
    {PcKeyId::kCtrlHome, {"\0\x77", 2}, "kHOM5", {"\x1b[1;5H", "\x1b[7^", "\x1b[1;5~"}, "c-home", {0x24, true}},
    {PcKeyId::kCtrlEnd, {"\0\x75", 2}, "kEND5", {"\x1b[1;5F", "\x1b[8^", "\x1b[4;5~"}, "c-end", {0x23, true}},
    {PcKeyId::kF1, {"\0\x3B", 2}, "kf1", {"\x1bOP", "\x1b[11~", "\x1b[[A"}, "f1", {0x70}},
    {PcKeyId::kF2, {"\0\x3C", 2}, "kf2", {"\x1bOQ", "\x1b[12~", "\x1b[[B"}, "f2", {0x71}},
    {PcKeyId::kF3, {"\0\x3D", 2}, "kf3", {"\x1bOR", "\x1b[13~", "\x1b[[C"}, "f3", {0x72}},
    {PcKeyId::kF4, {"\0\x3E", 2}, "kf4", {"\x1bOS", "\x1b[14~", "\x1b[[D"}, "f4", {0x73}},
    {PcKeyId::kF5, {"\0\x3F", 2}, "kf5", {"\x1b[15~", "\x1b[[E"}, "f5", {0x74}},
    {PcKeyId::kF6, {"\0\x40", 2}, "kf6", {"\x1b[17~"}, "f6", {0x75}},
    {PcKeyId::kF7, {"\0\x41", 2}, "kf7", {"\x1b[18~"}, "f7", {0x76}},
    {PcKeyId::kF8, {"\0\x42", 2}, "kf8", {"\x1b[19~"}, "f8", {0x77}},
    {PcKeyId::kF9, {"\0\x43", 2}, "kf9", {"\x1b[20~"}, "f9", {0x78}},
    {PcKeyId::kF10, {"\0\x44", 2}, "kf10", {"\x1b[21~"}, "f10", {0x79}},
    {PcKeyId::kF11, {"\0\x85", 2}, "kf11", {"\x1b[23~"}, "f11", {0x7A}},
    {PcKeyId::kF12, {"\0\x86", 2}, "kf12", {"\x1b[24~"}, "f12", {0x7B}},
    {PcKeyId::kEnter, "\r", "kent", {"\x1bOM"}, "enter", {0x0D}},
    {PcKeyId::kEsc, "\x1b", "", {}, "esc", {0x1B}},
    {PcKeyId::kTab, "\t", "", {}, "tab", {0x09}},
    {PcKeyId::kBackspace, "\b", "kbs", {}, "bs", {0x08}},
    {PcKeyId::kSpace, " ", "", {}, "space", {0x20}},
    // The PC's BIOS took PrtSc itself; Ctrl-PrtSc's code stands for it
    // where a terminal sends a Print key.
    {PcKeyId::kPrint, {"\0\x72", 2}, "kprt", {}, "print", {0x2C}},
}};

constexpr const PcKey& FindPcKey(PcKeyId id) {
    for (const PcKey& key : kPcKeys)
        if (key.id == id) return key;
    return kPcKeys[0];  // every id has a row; never reached
}

constexpr std::string_view PcKeyCode(PcKeyId id) { return FindPcKey(id).code; }

inline constexpr int kFunctionKeys = 12;

// The code of function key n (1 to 12).
constexpr std::string_view FunctionKeyCode(int n) {
    return PcKeyCode(static_cast<PcKeyId>(static_cast<int>(PcKeyId::kF1) + n - 1));
}

// The code of a key the PC keyboard has no code for; nothing accepts it.
inline const KeyCode kUnknownKey{"\0\0", 2};

}  // namespace varo
