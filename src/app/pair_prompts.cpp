// The pair check's refusals as the form shows them.
#include "app/pair_prompts.h"

#include "app/frequency_field.h"

namespace varo {

bool CheckFrequencyPair(FormIo& io, FormState& form) {
    const Verdict verdict = JudgeFrequencyPair(form.Pair());
    if (verdict.accepted()) return true;
    ShowError(io, verdict.text());
    if (verdict == kEnterFirst) {
        form.FieldExit = kExitEnterFirst;
        return false;
    }
    BlankFrequencyFields(io.console);
    form.TxFreq = 0;
    form.RxFreq = 0;
    return false;
}

}  // namespace varo
