// The settings screen: the links to cut for the accepted pair, and its print key.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/layout.h"
#include "app/link_display.h"
#include "app/program.h"
#include "app/screen_parts.h"
#include "form/colours.h"
#include "form/keys.h"
#include "form/message.h"
#include "form/text.h"
#include "radio/frequency.h"
#include "radio/link_code.h"

namespace varo {
namespace {

constexpr int kNoteRow = 13;
// The print key's answer stands on this blank row for a moment, or until
// the next key.
constexpr int kPrintAnswerRow = 17;
constexpr auto kPrintAnswerShownFor = std::chrono::seconds(3);

// Written in the message colours straight into the cells: the screen's
// colours stay what the settings left, for the frame pieces that the way
// back to the form draws in them.
void ShowPrintAnswer(Program& p, std::string_view answer) {
    p.console.WriteCells(kPrintAnswerRow, kInsideColumn, CentreText(answer.substr(0, kInsideWidth), kInsideWidth),
                         MakeAttribute(kMessageColours.fg, kMessageColours.bg));
}

void ClearPrintAnswer(Program& p) {
    FormIo io = p.io();
    ClearRegion(io, kPrintAnswerRow, kInsideColumn, kPrintAnswerRow, kInsideColumn + kInsideWidth - 1);
}

std::string ReceiveHeading(int group) {
    const FreqCount offset = LoadCatalogue().IfOffset(group);
    return "Receive Settings (" + std::string(offset > 0 ? "+" : "") + FormatFreq(offset) + " MHz I.F.)";
}

void TidyForForm(Program& p) {
    Console& c = p.console;
    FormIo io = p.io();
    ClearRegion(io, 12, 2, 24, 79);
    PutChar(c, 18, 1, '\xBA');
    PutChar(c, 18, kColumns, '\xBA');
    PutChar(c, 20, 1, '\xBA');
    PutChar(c, 20, kColumns, '\xBA');
    PutChar(c, kRows, kDividerColumn, '\xCD');
}

}  // namespace

void DrawSettings(Program& p) {
    Console& c = p.console;
    const FormState& f = p.form;
    FormIo io = p.io();
    ClearRegion(io, 12, 2, 24, 79);
    c.SetColour(kPanelColours.fg, kPanelColours.bg);
    DrawRule(c, 9, '\xCC', '\xCD', '\xB9');
    c.Locate(10, kInsideColumn);
    c.PutText(CentreText("INSTRUCTIONS", kInsideWidth));
    DrawRule(c, 11, '\xC7', '\xC4', '\xB6');
    PutChar(c, kNoteRow, 1, '\xBA');
    PutChar(c, kNoteRow, kColumns, '\xBA');
    DrawRule(c, 18, '\xC7', '\xC4', '\xB6');
    PutChar(c, 18, kDividerColumn, '\xC2');
    for (int row = 19; row <= 24; ++row) PutChar(c, row, kDividerColumn, '\xB3');
    PutChar(c, kRows, kDividerColumn, '\xCF');
    c.Locate(19, 12);
    c.PutLine("Transmit Settings");
    c.Locate(19, kDividerColumn + 1);
    c.PutLine(CentreText(ReceiveHeading(f.GroupNo), kLinkAreaWidth));
    c.Locate(20, 1);
    c.PutText('\xC7' + std::string(38, '\xC4') + '\xC5' + std::string(39, '\xC4'));
    c.PutLine("\xB6");
    c.SetColour(kPromptColours.fg);
    ShowLinkCode(c, f.GroupNo, f.TxFreq, kLinkRow, kTxLinkColumn);
    if (f.RxFreq != 0) ShowLinkCode(c, f.GroupNo, ReceiveSynthFreq(f.GroupNo, f.RxFreq), kLinkRow, kRxLinkColumn);
    c.SetColour(kPanelColours.fg);
    c.Locate(kNoteRow, kInsideColumn);
    c.PutText(CentreText(LoadCatalogue().ModelNote(f.ModelNo), kInsideWidth));
    c.Locate(15, 7);
    c.SetColour(kPromptColours.fg);
    c.PutText("[PrtSc]");
    c.SetColour(kPanelColours.fg);
    c.PutLine("  Print the settings.  Please make sure the printer is setup.");
    c.Locate(16, 7);
    c.SetColour(kPromptColours.fg);
    c.PutText("[Esc]");
    c.SetColour(kPanelColours.fg);
    c.PutText("    Exit the program     ");
    c.SetColour(kPromptColours.fg);
    c.PutText("[SPACE]");
    c.SetColour(kPanelColours.fg);
    c.PutLine(" Change the specifications.");
}

// The print key's answer row: a print running says so there, its outcome
// stands there for a moment or until the next key. A print never holds the
// keys: each acts as it would without one, Space goes back to the form at
// once and the print goes on beside it (its outcome shown where the user
// is then), Esc ends the program and the print; one print runs at a time.
SettingsResult ShowSettings(Program& p) {
    DrawSettings(p);
    FormIo io = p.io();
    Console& c = p.console;
    std::unique_ptr<PrintJob>& printing = p.edit.WorkUnderway;
    if (printing) ShowPrintAnswer(p, printing->Underway());
    bool answer_shown = false;
    for (;;) {
        if (printing) {
            if (const std::optional<std::string> answer = printing->Outcome()) {
                printing.reset();
                ShowPrintAnswer(p, *answer);
                answer_shown = true;
            }
        }
        const KeyCode key = answer_shown ? c.NextKeyWithin(kPrintAnswerShownFor) : c.NextKeyOrWake();
        if (answer_shown) {
            ClearPrintAnswer(p);
            answer_shown = false;
        }
        if (key.empty()) continue;
        if (key == KeyEsc) return SettingsResult::kEsc;
        if (key == KeySpace) {
            TidyForForm(p);
            return SettingsResult::kSpace;
        }
        if ((key == KeyPrint || key == KeyCtrlP) && p.print_screen && !printing) {
            printing = p.print_screen(c.screen(), [&c] { c.Wake(); });
            ShowPrintAnswer(p, printing->Underway());
            continue;
        }
        Beep(io);
    }
}

}  // namespace varo
