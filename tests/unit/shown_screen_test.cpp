// What a row-drawing display draws again: only rows and a cursor that changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/shown_screen.h"

namespace varo {
namespace {

std::vector<int> RowsToDraw(ShownScreen& shown, const Screen& screen) {
    std::vector<int> rows;
    for (int r = 1; r <= kRows; ++r)
        if (shown.TakeRow(screen, r)) rows.push_back(r);
    return rows;
}

std::vector<int> AllRows() {
    std::vector<int> rows;
    for (int r = 1; r <= kRows; ++r) rows.push_back(r);
    return rows;
}

TEST(ShownScreen, DrawsEveryRowFirstAndAfterForgetThenOnlyChangedRows) {
    ShownScreen shown;
    Screen screen;
    EXPECT_TRUE(shown.NothingKnown());
    // A blank screen is drawn too: the display may show anything before.
    EXPECT_EQ(RowsToDraw(shown, screen), AllRows());
    EXPECT_FALSE(shown.NothingKnown());
    EXPECT_EQ(RowsToDraw(shown, screen), std::vector<int>{});

    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"a character", [](Screen& s) { s.At(3, 80).ch = 'x'; }, {3}},
        {"a colour alone", [](Screen& s) { s.At(25, 1).attr = 0x70; }, {25}},
        {"two rows", [](Screen& s) { s.WriteCells(1, 1, "a", 0x07), s.WriteCells(12, 40, "b", 0x0E); }, {1, 12}},
        {"written back as it was", [](Screen& s) { s.At(3, 80).ch = 'x'; }, {}},
    };
    for (const Case& c : cases) {
        c.change(screen);
        EXPECT_EQ(RowsToDraw(shown, screen), c.drawn) << c.what;
    }
    shown.Forget();
    EXPECT_TRUE(shown.NothingKnown());
    EXPECT_EQ(RowsToDraw(shown, screen), AllRows());
}

// A row left out of the display stays unknown without making the rest so.
TEST(ShownScreen, ARowNeverDrawnStaysToDraw) {
    ShownScreen shown;
    Screen screen;
    for (int r = 1; r <= kRows; ++r)
        if (r != 4) shown.TakeRow(screen, r);
    EXPECT_FALSE(shown.NothingKnown());
    EXPECT_EQ(RowsToDraw(shown, screen), std::vector<int>{4});
}

TEST(ShownScreen, PlacesTheCursorWhenItMovesAndSaysWhenItsShapeChanged) {
    ShownScreen shown;
    CursorState cursor{5, 58, true, 6, 7};
    EXPECT_FALSE(shown.ShapeShown(cursor));
    EXPECT_TRUE(shown.TakeCursor(cursor));
    EXPECT_FALSE(shown.TakeCursor(cursor));

    CursorState moved = cursor;
    moved.column = 59;
    EXPECT_TRUE(shown.ShapeShown(moved));
    EXPECT_TRUE(shown.TakeCursor(moved));
    const CursorState reshaped[] = {{5, 59, false, 6, 7}, {5, 59, true, 1, 7}, {5, 59, true, 6, 31}};
    for (const CursorState& shaped : reshaped) EXPECT_FALSE(shown.ShapeShown(shaped)) << shaped.start;
    shown.ForgetCursor();
    EXPECT_FALSE(shown.ShapeShown(moved));
    EXPECT_TRUE(shown.TakeCursor(moved));
}

}  // namespace
}  // namespace varo
