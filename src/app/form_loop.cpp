// The form loop: the three fields in turn and where each way out of a field leads.
#include <string>

#include "app/frequency_field.h"
#include "app/layout.h"
#include "app/pair_prompts.h"
#include "app/program.h"
#include "form/colours.h"
#include "form/field_view.h"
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

enum Field { kModelField = 1, kTxField = 2, kRxField = 3 };

void RunModelField(Program& p) {
    Console& c = p.console;
    FormState& f = p.form;
    c.Locate(kPromptRow, kInsideColumn);
    c.PutText(CentreText(kModelPrompt, kInsideWidth));
    c.Locate(kRangeRow, kInsideColumn);
    c.PutText(CentreText(kModelNotePrompt, kInsideWidth));
    const int previous = f.ModelNo;
    FormIo io = p.io();
    f.FieldExit = PickFromList(io, ModelNames(), OfferedItems(), kModelRow, kValueColumn, f.ModelNo, kFormMask);
    if (f.ModelNo != previous) {
        BlankFrequencyFields(c);
        f.TxFreq = 0;
        f.RxFreq = 0;
    }
    f.GroupNo = ModelCatalogue::GroupOfSlot(f.ModelNo);
}

void RunFrequencyField(Program& p, std::string_view prompt, FreqCount& freq, int row, int& band) {
    p.console.Locate(kPromptRow, kInsideColumn);
    p.console.PutLine(CentreText(prompt, kInsideWidth));
    FormIo io = p.io();
    p.form.FieldExit = EditFrequency(io, p.form.GroupNo, freq, row, kValueColumn, band);
}

bool AsksForSettings(const FormState& f) {
    return f.FieldExit == kExitTab || (f.FieldExit == kExitEnter && f.FieldNo == kRxField);
}

// The step rule: wraps instead of clamping, large exit codes included.
void StepField(FormState& f) {
    if (f.FieldExit == kExitEnter) f.FieldExit = kExitDown;
    f.FieldNo += f.FieldExit;
    if (f.FieldNo < kModelField)
        f.FieldNo = kRxField;
    else if (f.FieldNo > kRxField)
        f.FieldNo = kModelField;
}

}  // namespace

bool RunForm(Program& p) {
    Console& c = p.console;
    FormState& f = p.form;
    c.SetColour(kPromptColours.fg, kPromptColours.bg);
    BlankFrequencyFields(c);
    ShowInstructions(p);
    f.TxFreq = 0;
    f.RxFreq = 0;
    p.edit.CursorCol = 1;
    f.FieldNo = kModelField;
    for (;;) {
        c.SetColour(kPromptColours.fg, kPromptColours.bg);
        switch (f.FieldNo) {
            case kModelField: RunModelField(p); break;
            case kTxField: RunFrequencyField(p, kTxPrompt, f.TxFreq, kTxRow, f.TxBand); break;
            default: RunFrequencyField(p, kRxPrompt, f.RxFreq, kRxRow, f.RxBand); break;
        }
        if (f.FieldExit == kExitEsc) return false;
        if (AsksForSettings(f)) {
            FormIo io = p.io();
            if (CheckFrequencyPair(io, f)) return true;
        }
        StepField(f);
    }
}

void ShowFieldsAtRest(Program& p, std::string_view tx_text, std::string_view rx_text) {
    Console& c = p.console;
    ShowFieldAtRest(c, kModelRow, kValueColumn, LoadCatalogue().ModelName(p.form.ModelNo),
                    PickerWidth(ModelNames(), OfferedItems()));
    for (const auto& [row, text] : {std::pair{kTxRow, tx_text}, std::pair{kRxRow, rx_text}}) {
        ShowFieldAtRest(c, row, kValueColumn, text, kFreqFieldLength);
        c.PutLine(" ");
    }
}

}  // namespace varo
