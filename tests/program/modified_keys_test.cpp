// Keys held with Shift, Ctrl or Alt, as the Windows console and the page report them, through the whole program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/key_events.h"
#include "form/text.h"
#include "harness.h"

namespace varo {
namespace {

using testing::ProgramHarness;

// The key script's name for the PC code a console event becomes.
std::string Scripted(const ConsoleKeyEvent& event) {
    const KeyCode code = PcKeyOf(*KeyOfEvent(event));
    std::string name = "<hex:";
    for (const char byte : code) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
        name += hex;
    }
    return name + ">";
}

struct Held {
    const char* name;
    ConsoleKeyEvent event;
};

constexpr bool kCtrl = true, kAlt = true, kShift = true;

// Keys the PC gave codes of their own that no field takes: in the transmit
// field, after 171, each is refused with one tone and "Invalid character",
// and the field and its cursor stay as they were. Shift-F1 used to type
// F1's preset, Alt-Left to move the cursor.
TEST(ModifiedKeys, RefusedInAFrequencyFieldWhereThePcRefusedThem) {
    const Held held[] = {
        {"Shift-F1", {0x70, 0x3B, 0, false, false, kShift}},
        {"Shift-F2", {0x71, 0x3C, 0, false, false, kShift}},
        {"Shift-F5", {0x74, 0x3F, 0, false, false, kShift}},
        {"Shift-F8", {0x77, 0x42, 0, false, false, kShift}},
        {"Ctrl-F1", {0x70, 0x3B, 0, kCtrl}},
        {"Alt-F3", {0x72, 0x3D, 0, false, kAlt}},
        {"Ctrl-Shift-F4", {0x73, 0x3E, 0, kCtrl, false, kShift}},
        {"Alt-Left", {0x25, 0x4B, 0, false, kAlt}},
        {"Alt-Right", {0x27, 0x4D, 0, false, kAlt}},
        {"Alt-Home", {0x24, 0x47, 0, false, kAlt}},
        {"Alt-Up", {0x26, 0x48, 0, false, kAlt}},
        {"Alt-PgDn", {0x22, 0x51, 0, false, kAlt}},
        {"Alt-Ins", {0x2D, 0x52, 0, false, kAlt}},
        {"Alt-Shift-Del", {0x2E, 0x53, 0, false, kAlt, kShift}},
        {"Ctrl-Left", {0x25, 0x4B, 0, kCtrl}},
        {"Ctrl-Down", {0x28, 0x50, 0, kCtrl}},
        {"Ctrl-Home", {0x24, 0x47, 0, kCtrl}},
        {"Ctrl-Alt-End", {0x23, 0x4F, 0, kCtrl, kAlt}},
        {"Ctrl-Tab", {0x09, 0x0F, U'\t', kCtrl}},
        {"Alt-Tab", {0x09, 0x0F, U'\t', false, kAlt}},
        {"Ctrl-Enter", {0x0D, 0x1C, U'\n', kCtrl}},
        {"Alt-Enter", {0x0D, 0x1C, U'\r', false, kAlt}},
        {"Alt-Esc", {0x1B, 0x01, U'\x1b', false, kAlt}},
        {"Ctrl-Backspace", {0x08, 0x0E, 0x7F, kCtrl}},
        {"Alt-Backspace", {0x08, 0x0E, U'\b', false, kAlt}},
        {"Ctrl-1", {0x31, 0x02, U'1', kCtrl}},
        {"Alt-1", {0x31, 0x02, U'1', false, kAlt}},
        {"Alt-point", {0xBE, 0x34, U'.', false, kAlt}},
        {"Alt-U", {0x55, 0x16, U'u', false, kAlt}},
    };
    const std::string invalid = CentreText("Invalid character", 78);
    for (const Held& key : held) {
        ProgramHarness h("<Right><Enter>171" + Scripted(key.event));
        h.Run();
        EXPECT_EQ(h.backend.bells(), 1) << key.name;
        EXPECT_EQ(h.Cells(10, 2, 79), invalid) << key.name;
        EXPECT_EQ(h.Cells(6, 40, 47), "171     ") << key.name;
        EXPECT_EQ(h.console.cursor().column, 43) << key.name;
        EXPECT_EQ(h.program.form.FieldNo, 2) << key.name;
    }
}

// Shift with the grey keys was the key itself on the PC, as it is here.
TEST(ModifiedKeys, ShiftWithTheGreyKeysActsAsTheKey) {
    ProgramHarness h("<Right><Enter>171" + Scripted({0x25, 0x4B, 0, false, false, kShift}) +
                     Scripted({0x25, 0x4B, 0, false, false, kShift}) + "9");
    h.Run();
    EXPECT_EQ(h.backend.bells(), 0);
    EXPECT_EQ(h.Cells(6, 40, 47), "191     ");
}

// At the abort question a shifted function key is one key refused, not its
// preset's nine characters each refused with a tone.
TEST(ModifiedKeys, AtTheAbortQuestionAShiftedFunctionKeyIsOneKey) {
    ProgramHarness h("<Right><Enter><Esc>" + Scripted({0x71, 0x3C, 0, false, false, kShift}) + "n");
    h.Run();
    EXPECT_EQ(h.backend.bells(), 1);
    EXPECT_EQ(h.program.form.FieldNo, 2);
    EXPECT_EQ(h.program.form.TxFreq, 0);
}

}  // namespace
}  // namespace varo
