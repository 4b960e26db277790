/*
 * Drives EditLine over one eight-character field with key scripts and compares the text, the exit
 * code, the screens and the cursor. Each case builds an Editor, which puts the start column and
 * the insert mode into the state that EditLine reaches through h.io, and then calls Run(). A
 * callback records the field, the message row and the cursor at each wait for a key, so a test can
 * look at the screen between two keys. A script with no leaving key runs out, and the session then
 * ends by an exception instead of a return.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "form/line_editor.h"
#include "form/text.h"
#include "harness.h"

namespace varo {
namespace {

using testing::FieldHarness;

constexpr int kRow = 6;
constexpr int kCol = 40;

// The transmit field: row 6, text from column 40, 8 characters of digits
// and points, every navigation key of the form live.
struct Editor {
    Editor(std::string_view script, std::string initial, int cursor_col = 1, bool insert = false)
        : h(script), text(std::move(initial)) {
        h.state.CursorCol = cursor_col;
        h.state.InsertOn = insert;
        h.state.NormalCursorStart = 6;
        h.state.NormalCursorStop = 7;
        // The callback holds this, so an Editor must stay where it was built. Strings count from 0
        // and columns from 1: substr(kCol - 2, 10) is columns 39 to 48, the eight characters with
        // a blank on each side, and row 10 gives columns 2 to 79.
        h.backend.OnWait([this](const Screen& s, const CursorState& c) {
            waits.push_back({s.RowText(kRow).substr(kCol - 2, 10), s.RowText(10).substr(1, 78), c});
        });
    }
    ExitCode Run() {
        try {
            exit = EditLine(h.io, text, kRow, kCol, 8, "1234567890.", kFormMask);
        } catch (const SessionEnd&) {
            ended = true;
        }
        return exit;
    }
    // The field as shown (columns 39 to 48).
    std::string Field() const { return h.Cells(kRow, kCol - 1, kCol + 8); }

    struct Wait {
        std::string field;
        std::string message;
        CursorState cursor;
    };
    FieldHarness h;
    std::string text;
    // Stays at -1000 when the script runs out before EditLine returns.
    ExitCode exit = -1000;
    bool ended = false;
    // waits[0] is the screen before the first key and waits[n] the screen after n keys. Running
    // out of script is a wait too, so "<Ins>" alone records two.
    std::vector<Wait> waits;
};

const std::string kInvalid = CentreText("Invalid character", 78);

TEST(EditLine, OverwriteFullFieldRefusesThenBackspaceRemovesLast) {
    // Column 9 is just past the eighth character, so in overwrite mode there is no place left for
    // the 1.
    Editor e("1", "171.4875", 9);
    e.Run();
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.h.backend.bells(), 1);
    EXPECT_EQ(e.waits.back().message, kInvalid);
    EXPECT_EQ(e.text, "171.4875");

    Editor b("1<BS><Enter>", "171.4875", 9);
    EXPECT_EQ(b.Run(), 0);
    EXPECT_EQ(b.text, "171.487");
    EXPECT_EQ(b.waits[2].field, " 171.487  ");
    EXPECT_EQ(b.waits[2].message, std::string(78, ' '));  // the key cleared the message
}

TEST(EditLine, InsertPushesPastTheFieldAndDeleteBringsItBack) {
    Editor e("1<Enter>", "171.4875", 1, true);
    EXPECT_EQ(e.Run(), 0);
    // The text is now 1171.4875, nine characters: the last 5 is out of sight, and Enter cuts it
    // off.
    EXPECT_EQ(e.waits[1].field, " 1171.487 ");
    EXPECT_EQ(e.text, "1171.487");
    EXPECT_EQ(e.Field(), " 1171.487 ");
    EXPECT_EQ(e.h.Attr(kRow, kCol), 0x0E);

    // Deleting the 1 before Enter shows the 5 again, so the hidden character is kept while the
    // field is being edited.
    Editor d("1<Home><Del><Enter>", "171.4875", 1, true);
    EXPECT_EQ(d.Run(), 0);
    EXPECT_EQ(d.waits[3].field, " 171.4875 ");
    EXPECT_EQ(d.text, "171.4875");
}

TEST(EditLine, FieldIsBlackOnGreyWhileEditedAndCursorShapeFollowsMode) {
    Editor e("<Ins>", "12", 1, false);
    e.Run();
    ASSERT_EQ(e.waits.size(), 2u);
    EXPECT_EQ(e.waits[0].cursor.start, 6);   // overwrite: normal cursor
    EXPECT_EQ(e.waits[1].cursor.start, 1);   // insert: block
    EXPECT_TRUE(e.waits[0].cursor.visible);
    EXPECT_EQ(e.waits[0].cursor.row, kRow);
    EXPECT_EQ(e.waits[0].cursor.column, kCol);
    // No Enter in the script: leaving would put the field back in its resting colours.
    for (int c = kCol - 1; c <= kCol + 8; ++c) EXPECT_EQ(e.h.Attr(kRow, c), 0x70) << c;
}

TEST(EditLine, EndAndEntryPositions) {
    struct Case { const char* script; const char* text; int cursor_col; int want; };
    // The start column is brought into 1 to length + 1, the length counted after the cut to eight:
    // 7 on "12" gives 3, and 20 on ten digits gives 9.
    const Case cases[] = {
        {"<End>", "12", 1, 3},        {"<End>", "171.4875", 1, 9},  {"", "171.4875", 3, 3},
        {"", "", 3, 1},               {"", "12", 0, 1},             {"", "12", -4, 1},
        {"", "12", 7, 3},             {"", "1234567890", 20, 9},   {"<Right><Right><Right>", "12", 1, 3},
        {"<Left><Left>", "12", 2, 1}, {"<Home>", "12", 3, 1},
    };
    for (const Case& k : cases) {
        Editor e(k.script, k.text, k.cursor_col);
        e.Run();
        EXPECT_EQ(e.waits.back().cursor.column, kCol - 1 + k.want) << k.script << " on " << k.text;
        // The shared column is up to date even though these scripts run out and EditLine never
        // returns.
        EXPECT_EQ(e.h.state.CursorCol, k.want) << k.script << " on " << k.text;
    }
}

TEST(EditLine, LongTextIsShownCut) {
    Editor e("<Enter>", "1234567890", 1);
    EXPECT_EQ(e.Run(), 0);
    EXPECT_EQ(e.waits[0].field, " 12345678 ");
    EXPECT_EQ(e.text, "12345678");
}

TEST(EditLine, ClearingKeys) {
    struct Case { const char* script; const char* text; int cursor_col; const char* want; const char* field; };
    const Case cases[] = {
        {"<C-y>", "171.4875", 4, "", "          "},
        {"<C-d>", "171.4875", 4, "171", " 171      "},
        {"<C-d>", "171", 4, "171", " 171      "},
        {"<Del>", "171.4875", 4, "1714875", " 1714875  "},
        {"<Del>", "171", 4, "171", " 171      "},
        {"<BS>", "171", 1, "171", " 171      "},
        {"<End>9<C-u>", "17", 1, "17", " 17       "},
    };
    for (const Case& k : cases) {
        Editor e(std::string(k.script) + "<Enter>", k.text, k.cursor_col);
        EXPECT_EQ(e.Run(), 0) << k.script;
        EXPECT_EQ(e.text, k.want) << k.script << " on " << k.text;
        // The last wait is the one before Enter, so this is the field still being edited.
        EXPECT_EQ(e.waits.back().field, k.field) << k.script << " on " << k.text;
    }
}

TEST(EditLine, CtrlURestoresEntryTextCursorOneModeKept) {
    // The keys make 991.48, then 91.48, before Ctrl-U brings back 171.48.
    Editor e("99<Home><Del><Ins><C-u>", "171.48", 1, false);
    e.Run();
    EXPECT_EQ(e.text, "171.48");
    EXPECT_EQ(e.h.state.CursorCol, 1);
    EXPECT_TRUE(e.h.state.InsertOn);
    EXPECT_EQ(e.waits.back().field, " 171.48   ");
}

TEST(EditLine, ExitCodesOfTheLeavingKeys) {
    const std::pair<const char*, ExitCode> cases[] = {
        {"<Enter>", 0}, {"<Up>", -1}, {"<Down>", 1}, {"<PgUp>", -25}, {"<PgDn>", 25}, {"<Tab>", 9},
    };
    for (const auto& [script, code] : cases) {
        Editor e(script, "17", 1);
        EXPECT_EQ(e.Run(), code) << script;
        EXPECT_FALSE(e.h.console.cursor().visible);
        EXPECT_EQ(e.Field(), " 17       ");
        EXPECT_EQ(e.h.Attr(kRow, kCol), 0x0E);  // yellow on black at rest
        EXPECT_EQ(e.h.console.CursorRow(), kRow + 1);
        EXPECT_EQ(e.h.console.CursorColumn(), 1);
    }
    Editor empty("<Enter>", "");
    EXPECT_EQ(empty.Run(), 0);
    EXPECT_EQ(empty.text, "");
}

TEST(EditLine, RefusedKeysBeepAndSayInvalidCharacter) {
    // Code page 437 bytes (é, ß, the hard blank) a typed character may become.
    for (const char* key :
         {"<C-Home>", "<C-End>", "a", "<Space>", "<F9>", "<hex:0000>", "<hex:82>", "<hex:e1>", "<hex:ff>"}) {
        // Column 3 of eight leaves room for a character, so the bell is for the key itself and not
        // for a full field.
        Editor e(key, "12", 3);
        e.Run();
        EXPECT_EQ(e.h.backend.bells(), 1) << key;
        EXPECT_EQ(e.waits.back().message, kInvalid) << key;
        EXPECT_EQ(e.text, "12");
    }
    Editor next("a3", "12", 3);
    next.Run();
    EXPECT_EQ(next.waits.back().message, std::string(78, ' '));
    EXPECT_EQ(next.waits.back().field, " 123      ");
}

TEST(EditLine, ShiftTabIsFoundButDoesNotLeave) {
    Editor e("<S-Tab>", "12", 3);
    e.Run();
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.h.backend.bells(), 0);
    EXPECT_EQ(e.text, "12");
}

TEST(EditLine, EscAnsweredNoThenYes) {
    Editor e("<Esc>n5<Esc>y", "12", 3);
    EXPECT_EQ(e.Run(), kExitEsc);
    // Leaving by Esc keeps the edit: the 5 typed after the first answer is still in the text.
    EXPECT_EQ(e.text, "125");
    EXPECT_EQ(e.waits[1].message, CentreText(kAbortQuestion, 78));
    EXPECT_EQ(e.waits[2].field, " 12       ");
    EXPECT_EQ(e.waits[2].cursor.column, kCol + 2);
    EXPECT_TRUE(e.waits[2].cursor.visible);
}

TEST(EditLine, PresetFunctionKeyTypesItsTextAndLeaves) {
    Editor e("<F1>", "");
    // The carriage return at the end acts as Enter, hence exit code 0 with no Enter in the script.
    e.h.console.SetFunctionKey(1, "171.4875\r");
    EXPECT_EQ(e.Run(), 0);
    EXPECT_EQ(e.text, "171.4875");
    EXPECT_EQ(e.h.backend.bells(), 0);
}

// Insert mode can make the text longer than the field; whatever the keys,
// the cursor and every write stay within the field's ten columns.
TEST(EditLine, InsertBeyondTheFieldStaysInsideIt) {
    // Ctrl-Y empties the text, so the result comes from the keys after it: the digits take the
    // cursor to column 9 at most, Left puts it on 8, and Ctrl-D drops everything from there,
    // leaving 1234567.
    Editor e("<Ins>99999<End><Right><Right><Right><BS><BS><C-d><Right><Right><C-y>1234567890123<Left><C-d><Enter>",
             "171.4875", 1);
    EXPECT_EQ(e.Run(), 0);
    for (const auto& wait : e.waits) {
        EXPECT_GE(wait.cursor.column, kCol);
        // kCol + 8 is column 9 of the text, the blank after the eighth character, where the cursor
        // rests when the field is full.
        EXPECT_LE(wait.cursor.column, kCol + 8);
    }
    // A write of the overlong text would show to the right of the field or on the next row, so
    // both must still hold untouched cells.
    for (int c = 1; c <= 80; ++c) {
        if (c >= kCol - 1 && c <= kCol + 8) continue;
        EXPECT_EQ(e.h.console.screen().At(kRow, c), (Cell{' ', 0x07})) << c;
        EXPECT_EQ(e.h.console.screen().At(kRow + 1, c), (Cell{' ', 0x07})) << c;
    }
    EXPECT_EQ(e.text, "1234567");
}

}  // namespace
}  // namespace varo
