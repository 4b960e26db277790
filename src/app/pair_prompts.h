// The check of the transmit and receive pair before the settings screen.
#pragma once

#include "app/form_state.h"
#include "form/message.h"

namespace varo {

// The exit a refused pair with no frequency leaves, so the form goes back
// to the model field.
inline constexpr ExitCode kExitEnterFirst = 99;

// Judges the form's pair; a refusal shows its message and, for a range
// refusal, clears both frequencies and their fields.
bool CheckFrequencyPair(FormIo& io, FormState& form);

}  // namespace varo
