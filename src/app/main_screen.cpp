// Start-up and the main screen: the cursor shape, the frame, the instructions and the function-key presets.
#include <string>

#include "app/layout.h"
#include "app/program.h"
#include "app/screen_parts.h"
#include "console/frame.h"
#include "form/colours.h"
#include "form/message.h"
#include "form/text.h"

namespace varo {
namespace {

struct Preset {
    int key;
    std::string_view text;
};
constexpr Preset kPresets[] = {
    {1, "171.4875"}, {2, "166.6875"}, {3, "172.125"}, {4, "167.325"},
    {5, "462.2"},    {6, "456.7"},    {7, "462.475"}, {8, "462.475"},
};

}  // namespace

void StartUp(Program& p) {
    FormIo io = p.io();
    ReadCursorShape(io, p.edit.NormalCursorStart, p.edit.NormalCursorStop);
    if (p.edit.NormalCursorStart < 2) {
        p.edit.NormalCursorStart = 6;
        SetCursorMode(io, CursorStyle::kNormal);
    }
    DrawMainScreen(p);
    for (const Preset& preset : kPresets) p.console.SetFunctionKey(preset.key, std::string(preset.text) + '\r');
}

void DrawMainScreen(Program& p) {
    Console& c = p.console;
    DrawFrame(c, {2, 2, 79, 24}, "", 2, 0, kPanelColours.fg, kPanelColours.bg, 0);
    c.SetColour(kPanelColours.fg, kPanelColours.bg);
    c.Locate(kTitleRow, kInsideColumn);
    c.PutText(CentreText(kTitle, kInsideWidth));
    DrawRule(c, 3, '\xC7', '\xC4', '\xB6');
    c.Locate(kModelRow, kLabelColumn);
    c.PutText("             Model: ");
    c.Locate(kTxRow, kLabelColumn);
    c.PutText("Transmit Frequency:            Khz");
    c.Locate(kRxRow, kLabelColumn);
    c.PutText(" Receive Frequency:            Khz");
}

void ShowInstructions(Program& p) {
    Console& c = p.console;
    c.SetColour(kPanelColours.fg, kPanelColours.bg);
    DrawRule(c, 9, '\xC7', '\xC4', '\xB6');
    DrawRule(c, 11, '\xCC', '\xCD', '\xB9');
    c.Locate(12, kInsideColumn);
    c.PutText(CentreText("INSTRUCTIONS", kInsideWidth));
    DrawRule(c, 13, '\xC7', '\xC4', '\xB6');
    constexpr std::string_view kLines[] = {
        "*  To change the above specifications use the up and down arrow keys",
        "   to select the specifications and change the value.",
        "*  To display the settings press [RETURN] at the end of the receive",
        "   frequency or press [TAB] at any time.",
        "*  Press [Esc] at any time to end the program.",
        "*  Each input will be described below:",
    };
    int row = 15;
    for (std::string_view line : kLines) {
        c.Locate(row++, 7);
        c.PutLine(line);
    }
    FormIo io = p.io();
    ShowMessage(io, " ");
}

}  // namespace varo
