// The codes the PC's BIOS gave for the keys the form reads, alone and held with Shift, Ctrl and Alt: what every build is held to.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "console/pc_keys.h"

namespace varo::bios {

inline KeyCode Extended(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }
inline const KeyCode kNone = kUnknownKey;

// A key and the codes of the enhanced keyboard's BIOS: alone, with Shift,
// with Ctrl, with Alt. Shift leaves the grey keys alone and gives F1 to F12
// codes of their own; where the BIOS had no code the key is one nothing
// accepts.
struct Key {
    const char* name;
    KeyCode pc, shift, ctrl, alt;

    // With several held, the BIOS looked at Alt, then Ctrl, then Shift.
    const KeyCode& With(Modifiers held) const {
        return held.alt ? alt : held.ctrl ? ctrl : held.shift ? shift : pc;
    }
};

inline const Key kKeys[] = {
    {"F1", Extended(0x3B), Extended(0x54), Extended(0x5E), Extended(0x68)},
    {"F2", Extended(0x3C), Extended(0x55), Extended(0x5F), Extended(0x69)},
    {"F3", Extended(0x3D), Extended(0x56), Extended(0x60), Extended(0x6A)},
    {"F4", Extended(0x3E), Extended(0x57), Extended(0x61), Extended(0x6B)},
    {"F5", Extended(0x3F), Extended(0x58), Extended(0x62), Extended(0x6C)},
    {"F6", Extended(0x40), Extended(0x59), Extended(0x63), Extended(0x6D)},
    {"F7", Extended(0x41), Extended(0x5A), Extended(0x64), Extended(0x6E)},
    {"F8", Extended(0x42), Extended(0x5B), Extended(0x65), Extended(0x6F)},
    {"F9", Extended(0x43), Extended(0x5C), Extended(0x66), Extended(0x70)},
    {"F10", Extended(0x44), Extended(0x5D), Extended(0x67), Extended(0x71)},
    {"F11", Extended(0x85), Extended(0x87), Extended(0x89), Extended(0x8B)},
    {"F12", Extended(0x86), Extended(0x88), Extended(0x8A), Extended(0x8C)},
    {"Up", Extended(0x48), Extended(0x48), Extended(0x8D), Extended(0x98)},
    {"Down", Extended(0x50), Extended(0x50), Extended(0x91), Extended(0xA0)},
    {"Left", Extended(0x4B), Extended(0x4B), Extended(0x73), Extended(0x9B)},
    {"Right", Extended(0x4D), Extended(0x4D), Extended(0x74), Extended(0x9D)},
    {"Home", Extended(0x47), Extended(0x47), Extended(0x77), Extended(0x97)},
    {"End", Extended(0x4F), Extended(0x4F), Extended(0x75), Extended(0x9F)},
    {"PgUp", Extended(0x49), Extended(0x49), Extended(0x84), Extended(0x99)},
    {"PgDn", Extended(0x51), Extended(0x51), Extended(0x76), Extended(0xA1)},
    {"Ins", Extended(0x52), Extended(0x52), Extended(0x92), Extended(0xA2)},
    {"Del", Extended(0x53), Extended(0x53), Extended(0x93), Extended(0xA3)},
    {"Tab", "\t", Extended(0x0F), Extended(0x94), Extended(0xA5)},
    {"Enter", "\r", "\r", "\n", Extended(0x1C)},
    {"Esc", "\x1b", "\x1b", "\x1b", Extended(0x01)},
    {"Backspace", "\b", "\b", "\x7f", Extended(0x0E)},
    {"Space", " ", " ", " ", " "},
    {"Print", Extended(0x72), Extended(0x72), Extended(0x72), kNone},
    {"y", "y", "Y", "\x19", Extended(0x15)},
    {"n", "n", "N", "\x0e", Extended(0x31)},
    {"u", "u", "U", "\x15", Extended(0x16)},
    {"1", "1", "!", kNone, Extended(0x78)},
    {"0", "0", ")", kNone, Extended(0x81)},
    {"the point", ".", ">", kNone, Extended(0x34)},
};

inline const Key& Named(std::string_view name) {
    for (const Key& key : kKeys)
        if (name == key.name) return key;
    ADD_FAILURE() << "no key " << name;
    return kKeys[0];
}

// Every mix of Shift, Ctrl and Alt, the name of each as a prefix.
struct Mix {
    const char* name;
    Modifiers held;
};
inline constexpr Mix kMixes[] = {
    {"", {}},
    {"Shift-", {.shift = true}},
    {"Ctrl-", {.ctrl = true}},
    {"Alt-", {.alt = true}},
    {"Ctrl-Shift-", {.shift = true, .ctrl = true}},
    {"Alt-Shift-", {.shift = true, .alt = true}},
    {"Ctrl-Alt-", {.ctrl = true, .alt = true}},
    {"Ctrl-Alt-Shift-", {.shift = true, .ctrl = true, .alt = true}},
};

}  // namespace varo::bios
