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
        {"Shift-Right is Right", {0x27, 0x4D, 0, false, false, true}, Key(PcKeyId::kRight)},
        {"Home", {0x24, 0x47, 0}, Key(PcKeyId::kHome)},
        {"End", {0x23, 0x4F, 0}, Key(PcKeyId::kEnd)},
        {"Ctrl-Home", {0x24, 0x47, 0, true}, Key(PcKeyId::kCtrlHome)},
        {"Ctrl-End", {0x23, 0x4F, 0, true}, Key(PcKeyId::kCtrlEnd)},
        {"Insert", {0x2D, 0x52, 0}, Key(PcKeyId::kInsert)},
        {"Delete", {0x2E, 0x53, 0}, Key(PcKeyId::kDelete)},
        {"F1", {0x70, 0x3B, 0}, Key(PcKeyId::kF1)},
        {"F8", {0x77, 0x42, 0}, Key(PcKeyId::kF8)},
        {"F11 as the BIOS gives it", {0x7A, 0x57, 0}, Key(PcKeyId::kF11)},
        {"Ctrl-P", {0x50, 0x19, U'\x10', true}, "\x10"},
        {"Alt-x: 0 and the scan code", {0x58, 0x2D, U'x', false, true}, KeyCode{'\0', '\x2d'}},
        {"AltGr-q types @", {0x51, 0x10, U'@', true, true, false, true}, "@"},
        {"a character of code page 437", {0xDE, 0x28, U'\u00e4'}, "\x84"},
        {"a character it has not", {0x00, 0x00, U'\u20ac'}, kUnknownKey},
        {"Ctrl-Up has no PC code here", {0x26, 0x48, 0, true}, kUnknownKey},
        {"Shift alone is no key", {0x10, 0x2A, 0, false, false, true}, ""},
        {"Ctrl alone is no key", {0x11, 0x1D, 0, true}, ""},
    };
    for (const Case& k : cases) {
        const std::optional<DisplayKey> key = KeyOfEvent(k.event);
        EXPECT_EQ(key ? PcKeyOf(*key) : KeyCode(), k.want) << k.name;
    }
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
