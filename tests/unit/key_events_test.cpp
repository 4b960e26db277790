// The Windows virtual-key events, as the console and a browser report them, to PC key codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/pc_keys.h"
#include "console/key_events.h"
#include "bios_keys.h"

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

// Every key the form and the settings screen read, held with every mix of
// Shift, Ctrl and Alt, as the console (and the page) reports it, against
// the enhanced keyboard's BIOS. Under the old mapping Shift-F2 typed F2's
// preset and Alt-Left was Left.
TEST(WindowsKeys, EveryModifierWithEveryKeyTheFormReads) {
    struct Row {
        const char* name;
        int virtual_key, scan_code;
        // The character the event brings: plain, with Shift, with Ctrl.
        char32_t plain, shifted, control;
    };
    const Row rows[] = {
        {"F1", 0x70, 0x3B, 0, 0, 0},           {"F2", 0x71, 0x3C, 0, 0, 0},
        {"F3", 0x72, 0x3D, 0, 0, 0},           {"F4", 0x73, 0x3E, 0, 0, 0},
        {"F5", 0x74, 0x3F, 0, 0, 0},           {"F6", 0x75, 0x40, 0, 0, 0},
        {"F7", 0x76, 0x41, 0, 0, 0},           {"F8", 0x77, 0x42, 0, 0, 0},
        {"F9", 0x78, 0x43, 0, 0, 0},           {"F10", 0x79, 0x44, 0, 0, 0},
        {"F11", 0x7A, 0x57, 0, 0, 0},          {"F12", 0x7B, 0x58, 0, 0, 0},
        {"Up", 0x26, 0x48, 0, 0, 0},           {"Down", 0x28, 0x50, 0, 0, 0},
        {"Left", 0x25, 0x4B, 0, 0, 0},         {"Right", 0x27, 0x4D, 0, 0, 0},
        {"Home", 0x24, 0x47, 0, 0, 0},         {"End", 0x23, 0x4F, 0, 0, 0},
        {"PgUp", 0x21, 0x49, 0, 0, 0},         {"PgDn", 0x22, 0x51, 0, 0, 0},
        {"Ins", 0x2D, 0x52, 0, 0, 0},          {"Del", 0x2E, 0x53, 0, 0, 0},
        {"Tab", 0x09, 0x0F, U'\t', U'\t', 0},
        {"Enter", 0x0D, 0x1C, U'\r', U'\r', U'\n'},
        {"Esc", 0x1B, 0x01, U'\x1b', U'\x1b', U'\x1b'},
        {"Backspace", 0x08, 0x0E, U'\b', U'\b', 0x7F},
        {"Space", 0x20, 0x39, U' ', U' ', U' '},
        {"Print", 0x2C, 0x37, 0, 0, 0},
        {"y", 0x59, 0x15, U'y', U'Y', 0x19},
        {"n", 0x4E, 0x31, U'n', U'N', 0x0E},
        {"u", 0x55, 0x16, U'u', U'U', 0x15},
        {"1", 0x31, 0x02, U'1', U'!', 0},
        {"0", 0x30, 0x0B, U'0', U')', 0},
        {"the point", 0xBE, 0x34, U'.', U'>', 0},
    };
    for (const Row& row : rows) {
        for (const bios::Mix& m : bios::kMixes) {
            const Modifiers& held = m.held;
            ConsoleKeyEvent event{row.virtual_key, row.scan_code,
                                  held.ctrl ? row.control : held.shift ? row.shifted : row.plain, held.ctrl, held.alt,
                                  held.shift};
            const std::optional<DisplayKey> key = KeyOfEvent(event);
            ASSERT_TRUE(key.has_value()) << m.name << row.name;
            EXPECT_EQ(PcKeyOf(*key), bios::Named(row.name).With(held)) << m.name << row.name;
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
