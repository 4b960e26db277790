// The Windows virtual-key events, as the console and a browser report them, to PC key codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/pc_keys.h"
#include "console/key_events.h"

namespace varo {
namespace {

KeyCode Key(PcKeyId id) { return KeyCode(PcKeyCode(id)); }

// Key-down events as the Windows console reports them, and the PC key code
// the BIOS gave for the same key.
TEST(WindowsKeys, EventsBecomeThePcKeyCodes) {
    struct Case { const char* name; ConsoleKeyEvent event; KeyCode want; };
    const Case cases[] = {
        {"a letter", {0x41, 0x1E, U'a'}, "a"},
        {"a digit on the keypad", {0x67, 0x47, U'7'}, "7"},
        {"Enter", {0x0D, 0x1C, U'\r'}, "\r"},
        {"Esc", {0x1B, 0x01, U'\x1b'}, "\x1b"},
        {"Backspace", {0x08, 0x0E, U'\b'}, "\b"},
        {"Tab", {0x09, 0x0F, U'\t'}, "\t"},
        {"Shift-Tab", {0x09, 0x0F, U'\t', false, false, true}, Key(PcKeyId::kShiftTab)},
        {"Up", {0x26, 0x48, 0}, Key(PcKeyId::kUp)},
        {"Home", {0x24, 0x47, 0}, Key(PcKeyId::kHome)},
        {"Ctrl-Home", {0x24, 0x47, 0, true}, Key(PcKeyId::kCtrlHome)},
        {"Ctrl-End", {0x23, 0x4F, 0, true}, Key(PcKeyId::kCtrlEnd)},
        {"F1", {0x70, 0x3B, 0}, Key(PcKeyId::kF1)},
        {"F11 as the BIOS gives it", {0x7A, 0x57, 0}, Key(PcKeyId::kF11)},
        {"Ctrl-P", {0x50, 0x19, U'\x10', true}, "\x10"},
        {"AltGr-q types @", {0x51, 0x10, U'@', true, true, false, true}, "@"},
        {"a character of code page 437", {0xDE, 0x28, U'\u00e4'}, "\x84"},
        {"a character it has not", {0x00, 0x00, U'\u20ac'}, kUnknownKey},
        {"Shift alone is no key", {0x10, 0x2A, 0, false, false, true}, ""},
        {"Ctrl alone is no key", {0x11, 0x1D, 0, true}, ""},
    };
    for (const Case& k : cases) {
        const std::optional<DisplayKey> key = KeyOfEvent(k.event);
        EXPECT_EQ(key ? PcKeyOf(*key) : KeyCode(), k.want) << k.name;
    }
}

KeyCode Extended(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }
const KeyCode kNone = kUnknownKey;

// Every key the form and the settings screen read, held with every mix of
// Shift, Ctrl and Alt, as the console (and the page) reports it, against
// the enhanced keyboard's BIOS: Alt counted before Ctrl before Shift; Shift
// leaves the grey keys alone and gives F1 to F12 codes of their own; where
// the BIOS had no code the key is one nothing accepts. Under the old
// mapping Shift-F2 typed F2's preset and Alt-Left was Left.
TEST(WindowsKeys, EveryModifierWithEveryKeyTheFormReads) {
    struct Row {
        const char* name;
        int virtual_key, scan_code;
        // The character the event brings: plain, with Shift, with Ctrl.
        char32_t plain, shifted, control;
        KeyCode pc, shift, ctrl, alt;
    };
    const Row rows[] = {
        {"F1", 0x70, 0x3B, 0, 0, 0, Extended(0x3B), Extended(0x54), Extended(0x5E), Extended(0x68)},
        {"F2", 0x71, 0x3C, 0, 0, 0, Extended(0x3C), Extended(0x55), Extended(0x5F), Extended(0x69)},
        {"F3", 0x72, 0x3D, 0, 0, 0, Extended(0x3D), Extended(0x56), Extended(0x60), Extended(0x6A)},
        {"F4", 0x73, 0x3E, 0, 0, 0, Extended(0x3E), Extended(0x57), Extended(0x61), Extended(0x6B)},
        {"F5", 0x74, 0x3F, 0, 0, 0, Extended(0x3F), Extended(0x58), Extended(0x62), Extended(0x6C)},
        {"F6", 0x75, 0x40, 0, 0, 0, Extended(0x40), Extended(0x59), Extended(0x63), Extended(0x6D)},
        {"F7", 0x76, 0x41, 0, 0, 0, Extended(0x41), Extended(0x5A), Extended(0x64), Extended(0x6E)},
        {"F8", 0x77, 0x42, 0, 0, 0, Extended(0x42), Extended(0x5B), Extended(0x65), Extended(0x6F)},
        {"F9", 0x78, 0x43, 0, 0, 0, Extended(0x43), Extended(0x5C), Extended(0x66), Extended(0x70)},
        {"F10", 0x79, 0x44, 0, 0, 0, Extended(0x44), Extended(0x5D), Extended(0x67), Extended(0x71)},
        {"F11", 0x7A, 0x57, 0, 0, 0, Extended(0x85), Extended(0x87), Extended(0x89), Extended(0x8B)},
        {"F12", 0x7B, 0x58, 0, 0, 0, Extended(0x86), Extended(0x88), Extended(0x8A), Extended(0x8C)},
        {"Up", 0x26, 0x48, 0, 0, 0, Extended(0x48), Extended(0x48), Extended(0x8D), Extended(0x98)},
        {"Down", 0x28, 0x50, 0, 0, 0, Extended(0x50), Extended(0x50), Extended(0x91), Extended(0xA0)},
        {"Left", 0x25, 0x4B, 0, 0, 0, Extended(0x4B), Extended(0x4B), Extended(0x73), Extended(0x9B)},
        {"Right", 0x27, 0x4D, 0, 0, 0, Extended(0x4D), Extended(0x4D), Extended(0x74), Extended(0x9D)},
        {"Home", 0x24, 0x47, 0, 0, 0, Extended(0x47), Extended(0x47), Extended(0x77), Extended(0x97)},
        {"End", 0x23, 0x4F, 0, 0, 0, Extended(0x4F), Extended(0x4F), Extended(0x75), Extended(0x9F)},
        {"PgUp", 0x21, 0x49, 0, 0, 0, Extended(0x49), Extended(0x49), Extended(0x84), Extended(0x99)},
        {"PgDn", 0x22, 0x51, 0, 0, 0, Extended(0x51), Extended(0x51), Extended(0x76), Extended(0xA1)},
        {"Ins", 0x2D, 0x52, 0, 0, 0, Extended(0x52), Extended(0x52), Extended(0x92), Extended(0xA2)},
        {"Del", 0x2E, 0x53, 0, 0, 0, Extended(0x53), Extended(0x53), Extended(0x93), Extended(0xA3)},
        {"Tab", 0x09, 0x0F, U'\t', U'\t', 0, "\t", Extended(0x0F), Extended(0x94), Extended(0xA5)},
        {"Enter", 0x0D, 0x1C, U'\r', U'\r', U'\n', "\r", "\r", "\n", Extended(0x1C)},
        {"Esc", 0x1B, 0x01, U'\x1b', U'\x1b', U'\x1b', "\x1b", "\x1b", "\x1b", Extended(0x01)},
        {"Backspace", 0x08, 0x0E, U'\b', U'\b', 0x7F, "\b", "\b", "\x7f", Extended(0x0E)},
        {"Space", 0x20, 0x39, U' ', U' ', U' ', " ", " ", " ", " "},
        {"Print", 0x2C, 0x37, 0, 0, 0, Extended(0x72), Extended(0x72), Extended(0x72), kNone},
        {"y", 0x59, 0x15, U'y', U'Y', 0x19, "y", "Y", "\x19", Extended(0x15)},
        {"n", 0x4E, 0x31, U'n', U'N', 0x0E, "n", "N", "\x0e", Extended(0x31)},
        {"u", 0x55, 0x16, U'u', U'U', 0x15, "u", "U", "\x15", Extended(0x16)},
        {"1", 0x31, 0x02, U'1', U'!', 0, "1", "!", kNone, Extended(0x78)},
        {"0", 0x30, 0x0B, U'0', U')', 0, "0", ")", kNone, Extended(0x81)},
        {"the point", 0xBE, 0x34, U'.', U'>', 0, ".", ">", kNone, Extended(0x34)},
    };
    struct Modifiers { const char* name; bool shift, ctrl, alt; };
    const Modifiers mixes[] = {
        {"", false, false, false},          {"Shift-", true, false, false},    {"Ctrl-", false, true, false},
        {"Alt-", false, false, true},       {"Ctrl-Shift-", true, true, false}, {"Alt-Shift-", true, false, true},
        {"Ctrl-Alt-", false, true, true},   {"Ctrl-Alt-Shift-", true, true, true},
    };
    for (const Row& row : rows) {
        for (const Modifiers& m : mixes) {
            ConsoleKeyEvent event{row.virtual_key, row.scan_code, m.ctrl ? row.control : m.shift ? row.shifted : row.plain,
                                  m.ctrl, m.alt, m.shift};
            const KeyCode& want = m.alt ? row.alt : m.ctrl ? row.ctrl : m.shift ? row.shift : row.pc;
            const std::optional<DisplayKey> key = KeyOfEvent(event);
            ASSERT_TRUE(key.has_value()) << m.name << row.name;
            EXPECT_EQ(PcKeyOf(*key), want) << m.name << row.name;
        }
    }
}

// Alt with the keypad's digits types a character by its code, which comes
// as Alt is let go: the digits are no keys, not Down or Left as their scan
// codes would make them.
TEST(WindowsKeys, AltWithTheKeypadsDigitsIsNoKey) {
    const ConsoleKeyEvent two{0x62, 0x50, U'2', false, true};
    EXPECT_FALSE(KeyOfEvent(two).has_value());
    const ConsoleKeyEvent four{0x64, 0x4B, U'4', false, true};
    EXPECT_FALSE(KeyOfEvent(four).has_value());
    EXPECT_EQ(PcKeyOf(*KeyOfEvent({0x62, 0x50, U'2'})), "2");
}

// A character beyond 16 bits comes as two halves; it is typed once, whole.
TEST(WindowsKeys, SurrogateHalvesMakeOneCharacter) {
    SurrogateJoiner joiner;
    EXPECT_EQ(joiner.Take(u'a'), U'a');
    EXPECT_EQ(joiner.Take(0xD83D), std::nullopt);
    EXPECT_EQ(joiner.Take(0xDCFB), U'\U0001F4FB');
    EXPECT_EQ(joiner.Take(0xDCFB), char32_t{0xDCFB});  // a second half alone stays what it is: refused
    EXPECT_EQ(joiner.Take(0xD83D), std::nullopt);
    EXPECT_EQ(joiner.Take(u'b'), U'b');                // a first half without its second is dropped
    EXPECT_EQ(PcKeyOf(DisplayKey(char32_t{0xDCFB})), kUnknownKey);
}

}  // namespace
}  // namespace varo
