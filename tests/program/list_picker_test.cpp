/*
 * Drives PickFromList with scripted keys and checks the item chosen, the exit code, the beeps and
 * what the screen showed. Picker records the field, the message line and the cursor at each wait
 * for a key, so entry 0 is the state before the first key and entry n the state after n keys. A
 * script without a leaving key ends in SessionEnd, and the selection reached by then can still be
 * checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "form/list_picker.h"
#include "form/text.h"
#include "harness.h"
#include "radio/catalogue.h"

namespace varo {
namespace {

using testing::FieldHarness;

// The views own no text, so the names must outlive them, and both ModelNames() calls must give the
// same container for the two iterators to match.
std::vector<std::string_view> ModelTexts() { return {ModelNames().begin(), ModelNames().end()}; }

// The wait callback captures this, so a Picker has to stay where it was built and must not be
// copied or moved.
struct Picker {
    Picker(std::string_view script, int selected_first, std::string list = "1..6")
        : h(script), selected(selected_first), list_(std::move(list)) {
        h.state.NormalCursorStart = 6;
        h.state.NormalCursorStop = 7;
        h.backend.OnWait([this](const Screen& s, const CursorState& c) {
            // Column 40 is index 39. Trimming the padding lets the entry be compared directly with
            // a model name.
            shown.push_back(TrimRight(s.RowText(5).substr(39, 21)));
            messages.push_back(s.RowText(10).substr(1, 78));
            cursors.push_back(c);
        });
    }
    ExitCode Run() {
        try {
            exit = PickFromList(h.io, texts, list_, 5, 40, selected, kFormMask);
        } catch (const SessionEnd&) {
            // The script ran out before a leaving key, so exit keeps its starting value of -1000.
            ended = true;
        }
        return exit;
    }
    FieldHarness h;
    std::vector<std::string_view> texts = ModelTexts();
    int selected;
    std::string list_;
    ExitCode exit = -1000;
    bool ended = false;
    std::vector<std::string> shown;
    std::vector<std::string> messages;
    std::vector<CursorState> cursors;
};

const std::string kHint = CentreText(PickHint, 78);

TEST(PickFromList, StepsWrapBothWays) {
    struct Case { const char* script; int from; int to; };
    const Case cases[] = {
        {"<Right>", 1, 2}, {"<Left>", 1, 6}, {"<Space>", 6, 1}, {"<BS>", 1, 6}, {"<Right><Right>", 5, 1},
    };
    for (const Case& k : cases) {
        Picker p(k.script, k.from);
        p.Run();
        EXPECT_EQ(p.selected, k.to) << k.script;
        EXPECT_EQ(p.shown.back(), LoadCatalogue().ModelName(k.to)) << k.script;
        EXPECT_EQ(p.h.backend.bells(), 0) << k.script;
    }
}

// The search starts after the current item, ignores case and wraps: from item 1 the l keys visit
// 2, 3, 4 and 5, then pass over the Helnix at 6 and return to 1.
TEST(PickFromList, LetterJumpsOverTheModelNames) {
    Picker p("lLllLhh", 1);
    p.Run();
    const std::vector<std::string> want = {"L310      Low Band", "L330      VHF HiBand", "L370      UHF",
                                           "L315      Low Band", "L335      VHF HiBand", "L310      Low Band",
                                           "Helnix    VHF",      "Helnix    VHF"};
    EXPECT_EQ(p.shown, want);
    EXPECT_EQ(p.h.backend.bells(), 1);  // the second h finds nothing else
    EXPECT_EQ(p.messages.back(), kHint);
    // Entry 6 is the wait after six accepted keys, so the hint is not up until the seventh is
    // refused.
    EXPECT_EQ(p.messages[6], std::string(78, ' '));
}

TEST(PickFromList, FieldWidthCursorAndColours) {
    Picker p("", 2);
    p.Run();
    EXPECT_EQ(p.h.Cells(5, 39, 60), " L330      VHF HiBand ");
    for (int c = 39; c <= 60; ++c) EXPECT_EQ(p.h.Attr(5, c), 0x70) << c;
    EXPECT_EQ(p.h.Attr(5, 61), 0x07);
    // The cursor stands just after the text: 20 characters from column 40 give 60, and the 13 of
    // the shorter name below give 53.
    EXPECT_EQ(p.cursors[0].column, 60);
    EXPECT_EQ(p.cursors[0].row, 5);
    EXPECT_TRUE(p.cursors[0].visible);

    Picker short_name("", 3);
    short_name.Run();
    EXPECT_EQ(short_name.cursors[0].column, 53);
    EXPECT_EQ(short_name.h.Cells(5, 39, 60), " L370      UHF        ");
}

TEST(PickFromList, OutOfRangeSelectionStartsOnTheFirst) {
    for (int first : {0, 7, -3, 99}) {
        Picker p("<Enter>", first);
        EXPECT_EQ(p.Run(), 0);
        EXPECT_EQ(p.selected, 1) << first;
    }
}

// Two steps lead from 2 to 4, and the Ctrl-U keys bring back 2. The last wait shows the insert
// cursor, which starts at 1 instead of the normal 6.
TEST(PickFromList, CtrlUAndInsertShowAgainWithoutBeep) {
    Picker p("<Right><Right><C-u><C-u><Ins>", 2);
    p.Run();
    EXPECT_EQ(p.selected, 2);
    EXPECT_EQ(p.h.backend.bells(), 0);
    EXPECT_TRUE(p.h.state.InsertOn);
    EXPECT_EQ(p.cursors.back().start, 1);
}

TEST(PickFromList, KeysThatChangeNothingBeepWithTheHint) {
    for (const char* key : {"7", "<Home>", "<End>", "<Del>", "<C-d>", "<C-y>", "<C-Home>", "<C-End>", "<S-Tab>",
                            "<hex:0000>", ".", "<hex:82>", "<hex:e1>", "<hex:ff>"}) {
        Picker p(key, 3);
        p.Run();
        EXPECT_EQ(p.h.backend.bells(), 1) << key;
        EXPECT_EQ(p.messages.back(), kHint) << key;
        EXPECT_EQ(p.selected, 3) << key;
    }
}

TEST(PickFromList, ExitCodesKeepTheShownItem) {
    const std::pair<const char*, ExitCode> cases[] = {
        {"<Enter>", 0}, {"<Tab>", 9}, {"<Up>", -1}, {"<Down>", 1}, {"<PgUp>", -25}, {"<PgDn>", 25},
    };
    for (const auto& [script, code] : cases) {
        Picker p(std::string("<Right>") + script, 1);
        EXPECT_EQ(p.Run(), code) << script;
        EXPECT_EQ(p.selected, 2);
        EXPECT_EQ(p.h.state.CursorCol, 60);
        EXPECT_FALSE(p.h.console.cursor().visible);
        // On leaving, the field changes from the reversed 0x70 to 0x0E.
        EXPECT_EQ(p.h.Attr(5, 40), 0x0E);
    }
}

TEST(PickFromList, EscAnsweredNoThenYes) {
    Picker p("<Right><Esc>n<Esc>Y", 1);
    EXPECT_EQ(p.Run(), kExitEsc);
    EXPECT_EQ(p.selected, 2);
    // Waits 0 and 1 precede Right and Esc, so entry 2 is the question itself and entry 3 the field
    // again after the No.
    EXPECT_EQ(p.messages[2], CentreText(kAbortQuestion, 78));
    EXPECT_EQ(p.shown[3], "L330      VHF HiBand");
    EXPECT_EQ(p.h.backend.bells(), 0);
}

// The key's text arrives one character at a time: eight characters match no item and beep, then
// the carriage return acts as Enter.
TEST(PickFromList, PresetDigitsEachBeepThenEnterLeaves) {
    Picker p("<F1>", 1);
    p.h.console.SetFunctionKey(1, "171.4875\r");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.h.backend.bells(), 8);
    EXPECT_EQ(p.selected, 1);
}

TEST(PickFromList, EmptyAndOverlongListsAreSafe) {
    // A range that runs backwards holds no items, so the selection becomes 0 and both the step and
    // the letter are refused.
    Picker none("<Right>a<Enter>", 3, "5..3");
    EXPECT_EQ(none.Run(), 0);
    EXPECT_EQ(none.selected, 0);
    EXPECT_EQ(none.h.backend.bells(), 2);
    EXPECT_EQ(none.h.state.CursorCol, 40);

    Picker many("<Left><Enter>", 1, "1..40");
    EXPECT_EQ(many.Run(), 0);
    EXPECT_EQ(many.selected, 10);  // ten items kept; slots past 8 show empty

    Picker strange("<Right><Enter>", 1, "-3,0,9");
    EXPECT_EQ(strange.Run(), 0);
    // The selection is a position in the list, not the number listed there: position 2 holds the
    // number 0.
    EXPECT_EQ(strange.selected, 2);
}

}  // namespace
}  // namespace varo
