#include <string>

#include "app/program.h"
#include "app/screen_parts.h"
#include "console/frame.h"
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
        SetCursorMode(io, 1);
    }
    DrawMainScreen(p);
    for (const Preset& preset : kPresets) p.console.SetFunctionKey(preset.key, std::string(preset.text) + '\r');
}

void DrawMainScreen(Program& p) {
    Console& c = p.console;
    DrawFrame(c, {2, 2, 79, 24}, "", 2, 0, 6, 0, 0);
    c.SetColour(6, 0);
    c.Locate(2, 2);
    c.PutText(CentreText(kTitle, 78));
    DrawRule(c, 3, '\xC7', '\xC4', '\xB6');
    c.Locate(5, 19);
    c.PutText("             Model: ");
    c.Locate(6, 19);
    c.PutText("Transmit Frequency:            Khz");
    c.Locate(7, 19);
    c.PutText(" Receive Frequency:            Khz");
}

void ShowInstructions(Program& p) {
    Console& c = p.console;
    c.SetColour(6, 0);
    DrawRule(c, 9, '\xC7', '\xC4', '\xB6');
    DrawRule(c, 11, '\xCC', '\xCD', '\xB9');
    c.Locate(12, 2);
    c.PutText(CentreText("INSTRUCTIONS", 78));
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
