#include <gtest/gtest.h>

#include "console/frame.h"
#include "console/script_backend.h"

namespace varo {
namespace {

class FrameTest : public ::testing::Test {
protected:
    ScriptBackend backend{{}};
    Console console{backend};
};

TEST_F(FrameTest, ProgramCallCoversTheWholeScreenCellByCell) {
    console.SetColour(3, 5);
    console.Locate(12, 34);
    DrawFrame(console, {2, 2, 79, 24}, "", 2, 0, 6, 0, 0);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            std::uint8_t want = ' ';
            const bool edge_row = r == 1 || r == kRows;
            const bool edge_col = c == 1 || c == kColumns;
            if (edge_row && edge_col) want = r == 1 ? (c == 1 ? 201 : 187) : (c == 1 ? 200 : 188);
            else if (edge_row) want = 205;
            else if (edge_col) want = 186;
            ASSERT_EQ(console.screen().At(r, c), (Cell{want, 0x06})) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(console.CursorRow(), 12);
    EXPECT_EQ(console.CursorColumn(), 34);
    EXPECT_EQ(console.Foreground(), 3);
    EXPECT_EQ(console.Background(), 5);
}

TEST_F(FrameTest, GrowthStartsAtTheCentreAndTakesThirteenPasses) {
    const std::vector<FrameRect> passes = GrowthPasses({2, 2, 79, 24});
    ASSERT_EQ(passes.size(), 13u);
    EXPECT_EQ(passes.front().left, 37);
    EXPECT_EQ(passes.front().right, 44);
    EXPECT_EQ(passes.front().top, 12);
    EXPECT_EQ(passes.front().bottom, 14);
    const FrameRect last = passes.back();
    EXPECT_EQ(std::tie(last.left, last.top, last.right, last.bottom), std::make_tuple(2, 2, 79, 24));

    Screen single;
    {
        DrawFrame(console, {2, 2, 79, 24}, "T", 1, 0, 6, 0, 0);
        single = console.screen();
    }
    DrawFrame(console, {2, 2, 79, 24}, "T", 1, 1, 6, 0, 0);
    EXPECT_EQ(console.screen(), single);  // the last pass leaves the full window
}

TEST_F(FrameTest, NarrowInteriorNeverMovesInThatDirection) {
    for (const FrameRect& pass : GrowthPasses({40, 5, 40, 20})) {
        EXPECT_EQ(pass.left, 40);
        EXPECT_EQ(pass.right, 40);
    }
    EXPECT_EQ(GrowthPasses({40, 5, 40, 20}).size(), 7u);
    EXPECT_EQ(GrowthPasses({10, 9, 70, 9}).size(), 10u);
}

TEST_F(FrameTest, StylesGiveTheirCorners) {
    struct Case { int style; std::uint8_t tl, top, tr, side, bl, br; };
    const Case cases[] = {
        {0, ' ', ' ', ' ', ' ', ' ', ' '},       {1, 218, 196, 191, 179, 192, 217},
        {2, 201, 205, 187, 186, 200, 188},       {3, 214, 196, 183, 186, 211, 189},
        {4, 213, 205, 184, 179, 212, 190},       {9, 213, 205, 184, 179, 212, 190},
    };
    for (const Case& k : cases) {
        DrawFrame(console, {10, 5, 20, 8}, "", k.style, 0, 7, 1, 0);
        const Screen& s = console.screen();
        EXPECT_EQ(s.At(4, 9).ch, k.tl) << k.style;
        EXPECT_EQ(s.At(4, 15).ch, k.top) << k.style;
        EXPECT_EQ(s.At(4, 21).ch, k.tr) << k.style;
        EXPECT_EQ(s.At(6, 9).ch, k.side) << k.style;
        EXPECT_EQ(s.At(6, 21).ch, k.side) << k.style;
        EXPECT_EQ(s.At(9, 9).ch, k.bl) << k.style;
        EXPECT_EQ(s.At(9, 21).ch, k.br) << k.style;
        EXPECT_EQ(s.At(6, 15), (Cell{' ', 0x17})) << k.style;
    }
}

TEST_F(FrameTest, TitleFitsUpToWidthMinusThree) {
    // Interior width 10: a title of 7 is drawn, one of 8 is left out.
    DrawFrame(console, {11, 5, 20, 8}, "ABCDEFG", 2, 0, 6, 0, 0);
    EXPECT_EQ(console.screen().RowText(4).substr(9, 12), "\xC9[ABCDEFG]\xCD\xBB");
    DrawFrame(console, {11, 5, 20, 8}, "ABCDEFGH", 2, 0, 6, 0, 0);
    EXPECT_EQ(console.screen().RowText(4).substr(9, 12), "\xC9" + std::string(10, '\xCD') + "\xBB");
    DrawFrame(console, {11, 5, 20, 8}, "T", 0, 0, 6, 0, 0);
    EXPECT_EQ(console.screen().RowText(4).substr(9, 12), " [T]        ");
}

TEST_F(FrameTest, ShadowIsTheOutlineTwoLeftOneDownInPlainForeground) {
    for (int flags : {2, 4, 3, 5}) {
        Console c(backend);
        DrawFrame(c, {10, 5, 20, 8}, "", 1, flags, 22, 1, 0);
        const Screen& s = c.screen();
        for (int r = 5; r <= 9; ++r) {
            EXPECT_EQ(s.At(r, 7), (Cell{' ', 0x06})) << flags << " row " << r;
            EXPECT_EQ(s.At(r, 8), (Cell{' ', 0x06})) << flags << " row " << r;
        }
        for (int col = 7; col <= 19; ++col) EXPECT_EQ(s.At(10, col), (Cell{' ', 0x06})) << flags << " col " << col;
        EXPECT_EQ(s.At(10, 20), (Cell{' ', 0x07}));  // untouched
        EXPECT_EQ(s.At(4, 8), (Cell{' ', 0x07}));
        EXPECT_EQ(s.At(6, 9), (Cell{179, 0x96}));  // blinking brown on blue
    }
}

TEST_F(FrameTest, OffScreenWindowIsClippedNotWrapped) {
    DrawFrame(console, {1, 1, 80, 25}, "", 2, 7, 6, 0, 0);
    EXPECT_EQ(console.screen().At(1, 1), (Cell{' ', 0x06}));
    EXPECT_EQ(console.screen().At(25, 80), (Cell{' ', 0x06}));
}

}  // namespace
}  // namespace varo
