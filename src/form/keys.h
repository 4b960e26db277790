// Key names, exit codes and navigation masks of the form's fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/pc_keys.h"

namespace varo {

using ExitCode = std::int16_t;
using NavKeyMask = std::uint16_t;

inline constexpr std::string_view KeyUp = PcKeyCode(PcKeyId::kUp);
inline constexpr std::string_view KeyDown = PcKeyCode(PcKeyId::kDown);
inline constexpr std::string_view KeyRight = PcKeyCode(PcKeyId::kRight);
inline constexpr std::string_view KeyLeft = PcKeyCode(PcKeyId::kLeft);
inline constexpr std::string_view KeyInsert = PcKeyCode(PcKeyId::kInsert);
inline constexpr std::string_view KeyEnd = PcKeyCode(PcKeyId::kEnd);
inline constexpr std::string_view KeyHome = PcKeyCode(PcKeyId::kHome);
inline constexpr std::string_view KeyDelete = PcKeyCode(PcKeyId::kDelete);
inline constexpr std::string_view KeyPgUp = PcKeyCode(PcKeyId::kPgUp);
inline constexpr std::string_view KeyPgDn = PcKeyCode(PcKeyId::kPgDn);
inline constexpr std::string_view KeyEnter = PcKeyCode(PcKeyId::kEnter);
inline constexpr std::string_view KeyCtrlHome = PcKeyCode(PcKeyId::kCtrlHome);
inline constexpr std::string_view KeyCtrlEnd = PcKeyCode(PcKeyId::kCtrlEnd);
inline constexpr std::string_view KeyShiftTab = PcKeyCode(PcKeyId::kShiftTab);
inline constexpr std::string_view KeyBackspace = PcKeyCode(PcKeyId::kBackspace);
inline constexpr std::string_view KeyTab = PcKeyCode(PcKeyId::kTab);
inline constexpr std::string_view KeyEsc = PcKeyCode(PcKeyId::kEsc);
inline constexpr std::string_view KeySpace = PcKeyCode(PcKeyId::kSpace);
inline constexpr std::string_view KeyPrint = PcKeyCode(PcKeyId::kPrint);
inline constexpr std::string_view KeyCtrlP = "\x10";
// Control keys have no row of their own: their code is the control byte.
inline constexpr std::string_view KeyCtrlU{"\x15", 1};
inline constexpr std::string_view KeyCtrlD{"\x04", 1};
inline constexpr std::string_view KeyCtrlY{"\x19", 1};

// Two-byte entries; a one-byte key is followed by a blank.
const std::string& NavKeyList();
const std::string& EditKeyList();
inline constexpr std::string_view MaskedEntry{"\xFE\xFE", 2};

// The navigation mask every field of the form uses: Up to Esc live,
// Ctrl-Home and Ctrl-End masked out.
inline constexpr NavKeyMask kFormMask = 127;

// Entry numbers of the field key list (navigation entries first).
enum KeyEntry : int {
    kEntryUp = 1, kEntryDown, kEntryPgUp, kEntryPgDn, kEntryTab, kEntryShiftTab, kEntryEsc, kEntryCtrlHome,
    kEntryCtrlEnd, kEntryCtrlD, kEntryCtrlY, kEntryCtrlU, kEntryEnter, kEntryBackspace, kEntryRight, kEntryLeft,
    kEntryInsert, kEntryEnd, kEntryHome, kEntryDelete,
};

inline constexpr std::array<ExitCode, 21> ExitCodeTable = {
    0, -1, 1, -25, 25, 9, -9, 27, -99, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

inline constexpr ExitCode kExitEnter = 0;
inline constexpr ExitCode kExitDown = 1;
inline constexpr ExitCode kExitTab = 9;
inline constexpr ExitCode kExitEsc = 27;

// A copy of NavKeyList with every entry whose mask bit is clear masked out.
std::string MaskKeyList(NavKeyMask mask);
// The field key list of an editor call: masked navigation keys, then edit keys.
std::string FieldKeyList(NavKeyMask mask);
// Entry number 1..n of key in keys, or 0 when key is not there.
int FindKeyEntry(std::string_view keys, std::string_view key);

}  // namespace varo
