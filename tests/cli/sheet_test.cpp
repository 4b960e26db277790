#include <gtest/gtest.h>

#include <algorithm>

#include "cli/sheet.h"
#include "harness.h"

namespace varo {
namespace {

using testing::ProgramHarness;

// The printed sheet is the screen the full-screen program shows after
// the same input, typed there key by key.
TEST(Sheet, MatchesTheScreenOfTheSameInput) {
    struct Case { int slot; const char* tx; const char* rx; const char* keys; };
    const Case cases[] = {
        {2, "171.4875", "166.6875", "<Right><Enter>171.4875<Enter>166.6875<Enter>"},
        {1, "70", "", "<Enter>70<Tab>"},
        {4, "", "170", "<Right><Right><Right><Enter><Enter>170<Enter>"},
        {3, "460", "480", "<Right><Right><Enter>460<Enter>480<Enter>"},
        {6, "171.", "166.68", "<Right><Right><Right><Right><Right><Enter>171.<Enter>166.68<Enter>"},
    };
    for (const Case& k : cases) {
        ProgramHarness screen(k.keys);
        screen.Run();
        for (bool ascii : {false, true}) {
            const SheetResult sheet = RenderSettingsSheet(k.slot, k.tx, k.rx, ascii);
            EXPECT_EQ(sheet.exit_code, 0) << k.keys;
            EXPECT_EQ(sheet.text, ScreenText(screen.console.screen(), ascii)) << k.keys;
        }
    }
}

TEST(Sheet, AsciiDrawingAndLineCount) {
    const SheetResult sheet = RenderSettingsSheet(2, "171.4875", "166.6875", true);
    EXPECT_EQ(std::count(sheet.text.begin(), sheet.text.end(), '\n'), 25);
    EXPECT_EQ(sheet.text.substr(0, 81), "+" + std::string(78, '=') + "+\n");
    EXPECT_NE(sheet.text.find("|          N9 N7 N5 N3 N2 N0           |              N9 N6 N2 N0              |"),
              std::string::npos);
    for (unsigned char ch : sheet.text) EXPECT_LT(ch, 0x80);
}

TEST(Sheet, RefusalsGiveTheFormsMessage) {
    struct Case { int slot; const char* tx; const char* rx; const char* message; };
    const Case cases[] = {
        {2, "200", "", "The transmit frequency is out of range"},
        {2, "171", "200", "The receive frequency is out of range"},
        {3, "410", "480", "The frequencies must both in the same range"},
        {2, "1.2.3", "", "Invalid frequency"},
        {2, "1.23456", "", "Too many decimal places"},
        {2, "17a", "", "Invalid frequency"},
        {2, "000", "", "Please enter frequencies first"},
    };
    for (const Case& k : cases) {
        const SheetResult sheet = RenderSettingsSheet(k.slot, k.tx, k.rx, false);
        EXPECT_EQ(sheet.exit_code, 1) << k.tx;
        EXPECT_EQ(sheet.refusal, k.message) << k.tx;
        EXPECT_TRUE(sheet.text.empty());
    }
}

}  // namespace
}  // namespace varo
