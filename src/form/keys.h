#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace varo {

using ExitCode = std::int16_t;
using NavKeyMask = std::uint16_t;

inline constexpr std::string_view KeyUp{"\0\x48", 2};
inline constexpr std::string_view KeyDown{"\0\x50", 2};
inline constexpr std::string_view KeyRight{"\0\x4D", 2};
inline constexpr std::string_view KeyLeft{"\0\x4B", 2};
inline constexpr std::string_view KeyInsert{"\0\x52", 2};
inline constexpr std::string_view KeyEnd{"\0\x4F", 2};
inline constexpr std::string_view KeyHome{"\0\x47", 2};
inline constexpr std::string_view KeyDelete{"\0\x53", 2};
inline constexpr std::string_view KeyPgUp{"\0\x49", 2};
inline constexpr std::string_view KeyPgDn{"\0\x51", 2};
inline constexpr std::string_view KeyCtrlU{"\x15", 1};
inline constexpr std::string_view KeyEnter{"\r", 1};
inline constexpr std::string_view KeyCtrlHome{"\0\x77", 2};
inline constexpr std::string_view KeyCtrlEnd{"\0\x75", 2};
inline constexpr std::string_view KeyShiftTab{"\0\x0F", 2};

inline constexpr std::string_view KeyBackspace{"\b", 1};
inline constexpr std::string_view KeyTab{"\t", 1};
inline constexpr std::string_view KeyEsc{"\x1b", 1};
inline constexpr std::string_view KeyCtrlD{"\x04", 1};
inline constexpr std::string_view KeyCtrlY{"\x19", 1};
inline constexpr std::string_view KeySpace{" ", 1};

// Two-byte entries; a one-byte key is followed by a blank.
inline constexpr std::string_view NavKeyList{"\0\x48\0\x50\0\x49\0\x51\t \0\x0F\x1b \0\x77\0\x75", 18};
inline constexpr std::string_view EditKeyList{"\x04 \x19 \x15 \r \b \0\x4D\0\x4B\0\x52\0\x4F\0\x47\0\x53", 22};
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

inline constexpr ExitCode kExitEsc = 27;

// A copy of NavKeyList with every entry whose mask bit is clear masked out.
std::string MaskKeyList(NavKeyMask mask);
// The field key list of an editor call: masked navigation keys, then edit keys.
std::string FieldKeyList(NavKeyMask mask);
// Entry number 1..n of key in keys, or 0 when key is not there.
int FindKeyEntry(std::string_view keys, std::string_view key);

}  // namespace varo
