/*
 * Checks the message line, row 10 columns 2 to 79, together with the cursor shapes and the yes or
 * no question built around it. ShowMessage puts the cursor and field colours back and sets
 * MessageShown, while ShowError leaves the cursor on the line and the flag clear. That flag
 * decides whether a later empty message touches the line, so the order of the calls matters in
 * these tests.
 */
#include <gtest/gtest.h>

#include "form/keys.h"
#include "form/text.h"
#include "form/message.h"
#include "harness.h"

namespace varo {
namespace {

using testing::FieldHarness;

TEST(ShowMessage, EmptyWithNothingShownChangesNothing) {
    FieldHarness h("");
    // Unusual colours and an unusual cursor make any stray reset show up in the comparisons below.
    h.console.SetColour(3, 4);
    h.console.Locate(5, 6, true, 2, 3);
    const Screen before = h.console.screen();
    const CursorState cursor = h.console.cursor();
    ShowMessage(h.io, "");
    EXPECT_EQ(h.console.screen(), before);
    EXPECT_EQ(h.console.cursor(), cursor);
    EXPECT_EQ(h.console.Foreground(), 3);
    EXPECT_EQ(h.console.Background(), 4);
}

TEST(ShowMessage, CentresRestoresCursorAndLeavesFieldColours) {
    FieldHarness h("");
    h.state.FieldFg = 0;
    h.state.FieldBg = 7;
    h.state.CursorMode = CursorStyle::kNormal;
    h.state.NormalCursorStart = 6;
    h.state.NormalCursorStop = 7;
    // A border cell in column 80, to prove that the blank padding stops at column 79.
    h.console.WriteCells(10, 80, "\xBA", 0x06);
    h.console.SetColour(2, 1);
    h.console.Locate(6, 44);
    ShowMessage(h.io, "abc");
    EXPECT_EQ(h.Cells(10, 2, 38), std::string(37, ' '));
    // Three characters leave 75 of the 78 columns. The left side gets 37 and the right 38, so the
    // text starts in column 39.
    EXPECT_EQ(h.Cells(10, 39, 41), "abc");
    EXPECT_EQ(h.Cells(10, 42, 79), std::string(38, ' '));
    EXPECT_EQ(h.Cells(10, 80, 80), "\xBA");
    EXPECT_EQ(h.Attr(10, 40), 0x0F);
    EXPECT_EQ(h.console.CursorRow(), 6);
    EXPECT_EQ(h.console.CursorColumn(), 44);
    EXPECT_TRUE(h.console.cursor().visible);
    // The colours afterwards come from FieldFg and FieldBg, not from the 2 and 1 set before the
    // call.
    EXPECT_EQ(h.console.Foreground(), 0);
    EXPECT_EQ(h.console.Background(), 7);
    EXPECT_TRUE(h.state.MessageShown);
}

TEST(ShowMessage, LengthsAtTheEdgeOfTheLine) {
    FieldHarness h("");
    ShowMessage(h.io, std::string(78, 'm'));
    EXPECT_EQ(h.Cells(10, 2, 79), std::string(78, 'm'));
    EXPECT_EQ(h.Cells(10, 80, 80), " ");
    // One spare column halves to 0 on the left, so the blank falls in column 79.
    ShowMessage(h.io, std::string(77, 'n'));
    EXPECT_EQ(h.Cells(10, 2, 78), std::string(77, 'n'));
    EXPECT_EQ(h.Cells(10, 79, 79), " ");
    ShowMessage(h.io, std::string(90, 'o'));  // too long: cut, never past column 79
    EXPECT_EQ(h.Cells(10, 80, 80), " ");
    EXPECT_EQ(h.Row(11), std::string(80, ' '));
    // A single blank is a real message: it wipes the line and still counts as shown, unlike an
    // empty string.
    ShowMessage(h.io, " ");
    EXPECT_EQ(h.Cells(10, 2, 79), std::string(78, ' '));
    EXPECT_TRUE(h.state.MessageShown);
}

TEST(ShowMessage, CursorJustPastColumn80ComesBackToNextRowStart) {
    FieldHarness h("");
    h.console.Locate(4, 80);
    // Writing in column 80 moves the position on to row 5 column 1, and that is the place
    // ShowMessage has to restore.
    h.console.PutText("x");
    ShowMessage(h.io, "hi");
    EXPECT_EQ(h.console.CursorRow(), 5);
    EXPECT_EQ(h.console.CursorColumn(), 1);
}

TEST(ShowError, BeepsLeavesCursorOnRow10AndStaysUntilNextMessage) {
    FieldHarness h("");
    ShowMessage(h.io, "first");
    ShowError(h.io, "Oops");
    EXPECT_EQ(h.backend.bells(), 1);
    EXPECT_EQ(h.Cells(10, 2, 79), CentreText("Oops", 78));
    EXPECT_EQ(h.console.CursorRow(), 10);
    EXPECT_EQ(h.console.CursorColumn(), 80);
    // With the flag clear, the empty message that follows finds nothing to remove and the error
    // text stays. Only a message with text replaces it.
    EXPECT_FALSE(h.state.MessageShown);
    ShowMessage(h.io, "");
    EXPECT_EQ(h.Cells(10, 2, 79), CentreText("Oops", 78));
    ShowMessage(h.io, "next");
    EXPECT_EQ(h.Cells(10, 2, 79), CentreText("next", 78));
}

TEST(CursorModes, ToggleAndSetCursorMode) {
    FieldHarness h("");
    h.state.NormalCursorStart = 6;
    h.state.NormalCursorStop = 7;
    h.state.InsertOn = true;
    // InsertOn is false after this line, so the first ToggleInsert turns it on and the second
    // turns it off.
    h.state.InsertOn = !h.state.InsertOn;
    ToggleInsert(h.io);
    EXPECT_TRUE(h.state.InsertOn);
    EXPECT_EQ(h.console.cursor().start, 1);
    EXPECT_EQ(h.console.cursor().stop, 31);
    ToggleInsert(h.io);
    EXPECT_FALSE(h.state.InsertOn);
    EXPECT_EQ(h.console.cursor().start, 6);
    EXPECT_EQ(h.state.CursorMode, CursorStyle::kNormal);
    SetCursorMode(h.io, CursorStyle::kHidden);
    EXPECT_FALSE(h.console.cursor().visible);
}

TEST(CursorModes, ReadCursorShapeClampsHiddenShapes) {
    // Both scan lines, 32 and 40, lie above the limit of 31 and are read back as 31.
    FieldHarness h("", CursorState{1, 1, true, 32, 40});
    int start = 0, stop = 0;
    ReadCursorShape(h.io, start, stop);
    EXPECT_EQ(start, 31);
    EXPECT_EQ(stop, 31);
    EXPECT_FALSE(h.console.cursor().visible);  // hidden at start-up
}

// A key script, the answer it must give and the number of keys refused with a beep on the way.
struct AskCase {
    const char* script;
    bool answer;
    int beeps;
};

TEST(AskYesNo, AnswersAndRefusals) {
    const AskCase cases[] = {
        {"y", true, 0},         {"Y", true, 0},        {"n", false, 0},     {"N", false, 0},
        {"<Esc>", false, 0},    {"<Enter>x<Up>y", true, 3},                 {"<F1>n", false, 1},
    };
    for (const AskCase& k : cases) {
        FieldHarness h(k.script);
        h.state.FieldFg = 0;
        h.state.FieldBg = 7;
        // Block mode, the position and the field colours are set up first because the question
        // changes the line and hides the cursor, and all of them must be back once it is answered.
        h.state.CursorMode = CursorStyle::kBlock;
        h.console.Locate(6, 42, true, 1, 31);
        EXPECT_EQ(AskYesNo(h.io, kAbortQuestion), k.answer) << k.script;
        EXPECT_EQ(h.backend.bells(), k.beeps) << k.script;
        EXPECT_EQ(h.Cells(10, 2, 79), std::string(78, ' ')) << k.script;
        EXPECT_EQ(h.console.CursorRow(), 6);
        EXPECT_EQ(h.console.CursorColumn(), 42);
        EXPECT_EQ(h.state.CursorMode, CursorStyle::kBlock);
        EXPECT_EQ(h.console.Foreground(), 0);
    }
}

TEST(AskYesNo, KeysTypedBeforeTheQuestionAreDropped) {
    FieldHarness h("n");
    // If the waiting y keys were read as the answer the result would be true. Only the scripted n
    // may count.
    h.backend.TypeAhead(ParseKeyScript("yyy"));
    EXPECT_FALSE(AskYesNo(h.io, kAbortQuestion));
}

TEST(AskYesNo, ShowsTheQuestionWhileWaiting) {
    FieldHarness h("y");
    std::string shown;
    // The line is blank again once AskYesNo returns, so the question can only be caught during the
    // wait.
    h.backend.OnWait([&](const Screen& s, const CursorState& c) {
        shown = s.RowText(10).substr(1, 78);
        EXPECT_FALSE(c.visible);
    });
    AskYesNo(h.io, kAbortQuestion);
    EXPECT_EQ(shown, CentreText(kAbortQuestion, 78));
}

}  // namespace
}  // namespace varo
