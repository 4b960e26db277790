#include <string>

#include "app/program.h"
#include "app/screen_parts.h"
#include "form/keys.h"
#include "form/text.h"
#include "radio/frequency.h"
#include "radio/link_code.h"

namespace varo {
namespace {

std::string ReceiveHeading(int group) {
    const FreqCount offset = LoadCatalogue().IfOffset(group);
    return "Receive Settings (" + std::string(offset > 0 ? "+" : "") + FormatFreq(offset) + " MHz I.F.)";
}

void TidyForForm(Program& p) {
    Console& c = p.console;
    FormIo io = p.io();
    ClearRegion(io, 12, 2, 24, 79);
    PutChar(c, 18, 1, '\xBA');
    PutChar(c, 18, 80, '\xBA');
    PutChar(c, 20, 1, '\xBA');
    PutChar(c, 20, 80, '\xBA');
    PutChar(c, 25, 40, '\xCD');
}

}  // namespace

void DrawSettings(Program& p) {
    Console& c = p.console;
    const FormState& f = p.form;
    FormIo io = p.io();
    ClearRegion(io, 12, 2, 24, 79);
    c.SetColour(6, 0);
    DrawRule(c, 9, '\xCC', '\xCD', '\xB9');
    c.Locate(10, 2);
    c.PutText(CentreText("INSTRUCTIONS", 78));
    DrawRule(c, 11, '\xC7', '\xC4', '\xB6');
    PutChar(c, 13, 1, '\xBA');
    PutChar(c, 13, 80, '\xBA');
    DrawRule(c, 18, '\xC7', '\xC4', '\xB6');
    PutChar(c, 18, 40, '\xC2');
    for (int row = 19; row <= 24; ++row) PutChar(c, row, 40, '\xB3');
    PutChar(c, 25, 40, '\xCF');
    c.Locate(19, 12);
    c.PutLine("Transmit Settings");
    c.Locate(19, 41);
    c.PutLine(CentreText(ReceiveHeading(f.GroupNo), 38));
    c.Locate(20, 1);
    c.PutText('\xC7' + std::string(38, '\xC4') + '\xC5' + std::string(39, '\xC4'));
    c.PutLine("\xB6");
    c.SetColour(14);
    ShowLinkCode(c, f.GroupNo, f.TxFreq, 22, 2);
    if (f.RxFreq != 0) ShowLinkCode(c, f.GroupNo, f.RxFreq + LoadCatalogue().IfOffset(f.GroupNo), 22, 42);
    c.SetColour(6);
    c.Locate(13, 2);
    c.PutText(CentreText(LoadCatalogue().ModelNote(f.ModelNo), 78));
    c.Locate(15, 7);
    c.SetColour(14);
    c.PutText("[PrtSc]");
    c.SetColour(6);
    c.PutLine("  Print the settings.  Please make sure the printer is setup.");
    c.Locate(16, 7);
    c.SetColour(14);
    c.PutText("[Esc]");
    c.SetColour(6);
    c.PutText("    Exit the program     ");
    c.SetColour(14);
    c.PutText("[SPACE]");
    c.SetColour(6);
    c.PutLine(" Change the specifications.");
}

SettingsResult ShowSettings(Program& p) {
    DrawSettings(p);
    FormIo io = p.io();
    for (;;) {
        const KeyCode key = WaitKey(io);
        if (key == KeyEsc) return SettingsResult::kEsc;
        if (key == KeySpace) {
            TidyForForm(p);
            return SettingsResult::kSpace;
        }
        Beep(io);
    }
}

int EndProgram(Program& p) {
    p.console.ClearScreen();
    return 0;
}

int RunProgram(Console& console) {
    Program p(console);
    return RunProgram(p);
}

int RunProgram(Program& p) {
    StartUp(p);
    while (RunForm(p) && ShowSettings(p) == SettingsResult::kSpace) {
    }
    return EndProgram(p);
}

}  // namespace varo
