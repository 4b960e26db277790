#include <array>
#include <string>

#include "app/program.h"
#include "form/list_picker.h"
#include "form/text.h"
#include "radio/frequency.h"

namespace varo {
namespace {

constexpr std::string_view kModelPrompt =
    "Use [\x1b] and [\x1a] to select the model and press [RETURN] to confirm";
constexpr std::string_view kModelNotePrompt = "NOTE: If the model is changed the frequencies are cleared.";
constexpr std::string_view kTxPrompt = "Enter the transmit frequency and press [RETURN]  The range for the";
constexpr std::string_view kRxPrompt = "Enter the receive frequency and press [RETURN]  The range for the";

const std::array<std::string, kSlots + 1>& ModelNames() {
    static const std::array<std::string, kSlots + 1> names = [] {
        std::array<std::string, kSlots + 1> n;
        for (int slot = 1; slot <= kSlots; ++slot) n[static_cast<std::size_t>(slot)] = LoadCatalogue().ModelName(slot);
        return n;
    }();
    return names;
}

void RunModelField(Program& p) {
    Console& c = p.console;
    FormState& f = p.form;
    c.Locate(kPromptRow, 2);
    c.PutText(CentreText(kModelPrompt, 78));
    c.Locate(kRangeRow, 2);
    c.PutText(CentreText(kModelNotePrompt, 78));
    const int previous = f.ModelNo;
    FormIo io = p.io();
    f.FieldExit = PickFromList(io, ModelNames(), kOfferedItems, 5, 40, f.ModelNo, kFormMask);
    if (f.ModelNo != previous) {
        BlankFrequencyFields(c);
        f.TxFreq = 0;
        f.RxFreq = 0;
    }
    f.GroupNo = ModelCatalogue::GroupOfSlot(f.ModelNo);
}

void RunFrequencyField(Program& p, std::string_view prompt, FreqCount& freq, int row, int& band) {
    p.console.Locate(kPromptRow, 2);
    p.console.PutLine(CentreText(prompt, 78));
    FormIo io = p.io();
    p.form.FieldExit = EditFrequency(io, p.form.GroupNo, freq, row, 40, band);
}

}  // namespace

bool RunForm(Program& p) {
    Console& c = p.console;
    FormState& f = p.form;
    c.SetColour(14, 0);
    BlankFrequencyFields(c);
    ShowInstructions(p);
    f.TxFreq = 0;
    f.RxFreq = 0;
    p.edit.CursorCol = 1;
    f.FieldNo = 1;
    for (;;) {
        c.SetColour(14, 0);
        switch (f.FieldNo) {
            case 1: RunModelField(p); break;
            case 2: RunFrequencyField(p, kTxPrompt, f.TxFreq, 6, f.TxBand); break;
            default: RunFrequencyField(p, kRxPrompt, f.RxFreq, 7, f.RxBand); break;
        }
        if (f.FieldExit == kExitEsc) return false;
        if (f.FieldExit == 9 || (f.FieldExit == 0 && f.FieldNo == 3)) {
            FormIo io = p.io();
            if (CheckFrequencyPair(io, f)) return true;
        }
        if (f.FieldExit == 0) f.FieldExit = 1;
        f.FieldNo += f.FieldExit;
        if (f.FieldNo < 1)
            f.FieldNo = 3;
        else if (f.FieldNo > 3)
            f.FieldNo = 1;
    }
}

}  // namespace varo
