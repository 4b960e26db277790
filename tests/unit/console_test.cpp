#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"
#include "console/script_backend.h"

namespace varo {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    ScriptBackend backend{{}};
    Console console{backend};
};

TEST_F(ConsoleTest, WriteIntoColumn80MovesToNextRow) {
    console.SetColour(14, 1);
    console.Locate(3, 79);
    console.PutText("ab");
    EXPECT_EQ(console.screen().At(3, 79).ch, 'a');
    EXPECT_EQ(console.screen().At(3, 80).ch, 'b');
    EXPECT_EQ(console.screen().At(3, 80).attr, 0x1E);
    EXPECT_EQ(console.CursorRow(), 4);
    EXPECT_EQ(console.CursorColumn(), 1);
    console.PutText("c");
    EXPECT_EQ(console.screen().At(4, 1).ch, 'c');
}

TEST_F(ConsoleTest, PutLineMovesOneRowAlsoAfterColumn80) {
    console.Locate(5, 10);
    console.PutLine("xy");
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(console.CursorColumn(), 1);
    console.Locate(7, 79);
    console.PutLine("zz");
    EXPECT_EQ(console.CursorRow(), 8);
    EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, NothingScrollsOrEscapesTheScreen) {
    console.Locate(25, 1);
    console.PutText("X");
    console.Locate(25, 79);
    console.PutText("123456");  // two fit, the rest has nowhere to go
    EXPECT_EQ(console.screen().At(25, 1).ch, 'X');
    EXPECT_EQ(console.screen().At(25, 79).ch, '1');
    EXPECT_EQ(console.screen().At(25, 80).ch, '2');
    EXPECT_EQ(console.screen().At(1, 1).ch, ' ');
    console.Locate(-5, 200);
    EXPECT_EQ(console.CursorRow(), 1);
    EXPECT_EQ(console.CursorColumn(), 80);
}

TEST_F(ConsoleTest, WriteCellsClipsAndLeavesCursorAndColours) {
    console.SetColour(3, 2);
    console.Locate(4, 4);
    console.WriteCells(25, 79, "abcdef", 0x4F);
    console.WriteCells(10, -2, "0123", 0x07);
    console.WriteCells(26, 1, "zzz", 0x07);
    console.WriteCells(0, 1, "zzz", 0x07);
    EXPECT_EQ(console.screen().At(25, 79), (Cell{'a', 0x4F}));
    EXPECT_EQ(console.screen().At(25, 80), (Cell{'b', 0x4F}));
    EXPECT_EQ(console.screen().At(10, 1).ch, '3');
    EXPECT_EQ(console.CursorRow(), 4);
    EXPECT_EQ(console.CursorColumn(), 4);
    EXPECT_EQ(console.Foreground(), 3);
    EXPECT_EQ(console.Background(), 2);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentColoursAndHomesCursor) {
    console.SetColour(7, 1);
    console.Locate(9, 9);
    console.ClearScreen();
    EXPECT_EQ(console.screen().At(25, 80), (Cell{' ', 0x17}));
    EXPECT_EQ(console.CursorRow(), 1);
    EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, BlinkingForegroundSetsBit7) {
    console.SetColour(22, 0);
    console.PutText("b");
    EXPECT_EQ(console.screen().At(1, 1).attr, 0x86);
}

TEST(ConsoleKeys, PresetTextComesOneByteAtATimeBeforeFurtherKeys) {
    ScriptBackend backend(ParseKeyScript("<F1>x<F2>"));
    Console console(backend);
    console.SetFunctionKey(1, "0123456789abcdefghij");  // only the first 15 are kept
    std::string got;
    for (int i = 0; i < 16; ++i) got += console.NextKey();
    EXPECT_EQ(got, "0123456789abcdex");
    EXPECT_EQ(console.NextKey(), (KeyCode{'\0', static_cast<char>(60)}));  // F2 has no preset
    EXPECT_THROW(console.NextKey(), SessionEnd);
}

TEST(ConsoleKeys, ReadKeyReturnsAtOnceAndDrainsPresets) {
    ScriptBackend backend({});
    backend.TypeAhead(ParseKeyScript("<F3>"));
    Console console(backend);
    console.SetFunctionKey(3, "12");
    EXPECT_EQ(console.ReadKey(), "1");
    EXPECT_EQ(console.ReadKey(), "2");
    EXPECT_EQ(console.ReadKey(), "");
    console.SetFunctionKey(3, "");
    backend.TypeAhead(ParseKeyScript("<F3>"));
    EXPECT_EQ(console.ReadKey(), (KeyCode{'\0', static_cast<char>(61)}));
}

TEST(ConsoleKeys, ToneRingsTheBackendBell) {
    ScriptBackend backend({});
    Console console(backend);
    console.Tone(1000, 1);
    console.Tone(1000, 1);
    EXPECT_EQ(backend.bells(), 2);
}

// Text from outside on the screen: what code page 437 has as its byte,
// the rest as '?', one for each character or stray byte.
TEST(Cp437Text, FromUtf8AsThePcShowsIt) {
    struct Case {
        std::string_view utf8;
        std::string_view cp437;
        bool well_formed;
    };
    const Case cases[] = {
        {"lp -d office", "lp -d office", true},
        {"C:\\Users\\Jos\xC3\xA9\\M\xC3\xBCller G\xC3\xB6tz", "C:\\Users\\Jos\x82\\M\x81ller G\x94tz", true},
        {"\xC2\xA3 \xC3\xB1 \xCE\xB1 \xC3\x9F \xE2\x96\x91", "\x9C \xA4 \xE0 \xE1 \xB0", true},
        // Cyrillic, CJK and emoji are not in the code page: one '?' each.
        {"Z:\\\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD \xE6\x97\xA5 \xF0\x9F\x93\xA0", "Z:\\???? ? ?", true},
        {"a\tb\x01" "c\x7F", "a b?c?", true},
        // Not UTF-8: a Latin-1 é, a stray continuation, an overlong '/', a
        // surrogate, a sequence cut short at the end.
        {"Jos\xE9", "Jos?", false},
        {"\x80x", "?x", false},
        {"\xC0\xAF", "??", false},
        {"\xED\xA0\x80", "???", false},
        {"ab\xE2\x96", "ab??", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
        EXPECT_EQ(IsUtf8(c.utf8), c.well_formed) << c.utf8;
    }
}

}  // namespace
}  // namespace varo
