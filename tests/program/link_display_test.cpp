/*
 * Calls ShowLinkCode on a blank harness screen and compares rows 22 and 23 with pictures of the
 * expected cells. Both rows share one left edge, set by the longer of the two, and the tests pin
 * that column for the left area, the right area and a frequency of zero.
 */
#include <gtest/gtest.h>

#include "app/link_display.h"
#include "harness.h"

namespace varo {
namespace {

using testing::FieldHarness;

TEST(ShowLinkCode, BothLinesStartWhereTheWiderIsCentred) {
    // Each code takes three columns, its trailing blank included, in an area 38 wide. Six codes
    // take 18, which leaves (38 - 18) / 2 = 10 before them, so col 2 starts them in column 12.
    struct Case { int group; FreqCount freq; int col; const char* row22; const char* row23; };
    // Rows 22 and 23 from column 1 after a call for col 2, from column 41 for col 42.
    const Case cases[] = {
        {2, 1714875, 2, "           N9 N7 N5 N3 N2 N0                ", "           A5 A2 A1                         "},
        {2, 1452875, 42, "              N9 N6 N2 N0               ", "              A2 A1                     "},
        {1, 700000, 2, "               N8 N4 N3                     ", "                                            "},
        {4, 1750000, 2, "           E  D  B  A  8  6                 ", "           5                                "},
    };
    for (const Case& k : cases) {
        FieldHarness h("");
        ShowLinkCode(h.console, k.group, k.freq, 22, k.col);
        const int from = k.col == 2 ? 1 : 41;
        const std::size_t width = std::string_view(k.row22).size();
        EXPECT_EQ(h.Row(22).substr(static_cast<std::size_t>(from - 1), width), k.row22) << k.freq;
        EXPECT_EQ(h.Row(23).substr(static_cast<std::size_t>(from - 1), width), k.row23) << k.freq;
    }
}

TEST(ShowLinkCode, ZeroTakesNothingAndLeavesTheCursorMidArea) {
    FieldHarness h("");
    ShowLinkCode(h.console, 2, 0, 22, 42);
    EXPECT_EQ(h.console.CursorRow(), 23);
    // No codes have width 0, so the offset is 38 / 2 = 19.
    EXPECT_EQ(h.console.CursorColumn(), 42 + 19);
    EXPECT_EQ(h.Row(22), std::string(80, ' '));
}

}  // namespace
}  // namespace varo
