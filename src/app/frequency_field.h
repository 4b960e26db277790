// The transmit and receive fields: editing a frequency and blanking the shown values.
#pragma once

#include "console/console.h"
#include "form/keys.h"
#include "form/message.h"
#include "radio/catalogue.h"

namespace varo {

// Blanks the shown transmit and receive values (rows 6 and 7, columns 39 to 47).
void BlankFrequencyFields(Console& console);

// One visit of a frequency field; freq and band change only when the
// field is not left with a confirmed Esc.
ExitCode EditFrequency(FormIo& io, int group, FreqCount& freq, int row, int col, int& band);

}  // namespace varo
