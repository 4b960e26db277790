// The transmit and receive fields: a frequency edited, read and checked against the bands.
#include "app/frequency_field.h"

#include <string>

#include "app/layout.h"
#include "form/line_editor.h"
#include "form/text.h"
#include "radio/frequency.h"

namespace varo {

void BlankFrequencyFields(Console& console) {
    const std::string blanks(kFreqFieldLength + 1, ' ');
    for (int row : {kTxRow, kRxRow}) {
        console.Locate(row, kValueColumn - 1);
        console.PutText(blanks);
    }
}

ExitCode EditFrequency(FormIo& io, int group, FreqCount& freq, int row, int col, int& band) {
    io.console.Locate(kRangeRow, kInsideColumn);
    io.console.PutLine(CentreText(RangeText(group), kInsideWidth));
    std::string text = freq != 0 ? FormatFreq(freq) : std::string();
    for (;;) {
        const ExitCode exit = EditLine(io, text, row, col, kFreqFieldLength, kFreqCharacters, kFormMask);
        if (exit == kExitEsc) return exit;
        ShowMessage(io, " ");
        const FreqText parsed = ParseFrequencyText(text);
        if (!parsed.error.accepted()) {
            ShowMessage(io, parsed.error.text());
            Beep(io);
            continue;
        }
        freq = parsed.value;
        band = FindBand(group, freq);
        if (freq != 0 && band == 0) ShowError(io, kNoMatchingBand.text());
        return exit;
    }
}

}  // namespace varo
