/*
 * Judges the form's two frequencies and acts on the result, with the message text itself as the
 * verdict: empty accepts, kEnterFirst only sets the exit code, and a range refusal also clears
 * both frequencies.
 */
#include "radio/pair_check.h"

#include "radio/frequency.h"

namespace varo {
namespace {

bool SharesRange(const FormState& f) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (int i = 1; i <= catalogue.RangeCount(f.GroupNo); ++i) {
        const BandRange r = catalogue.Range(f.GroupNo, i);
        if (r.lower <= f.TxFreq && f.TxFreq <= r.upper && r.lower <= f.RxFreq && f.RxFreq <= r.upper) return true;
    }
    return false;
}

}  // namespace

std::string_view JudgeFrequencyPair(const FormState& f) {
    if (f.RxBand == 0 && f.RxFreq != 0) return kRxOutOfRange;
    if (f.TxBand == 0 && f.TxFreq != 0) return kTxOutOfRange;
    if (f.TxBand != f.RxBand && f.RxFreq != 0 && f.TxFreq != 0 && !SharesRange(f)) return kNotSameRange;
    // With both at zero none of the tests above can fire, so this one can come last.
    if (f.TxFreq == 0 && f.RxFreq == 0) return kEnterFirst;
    return {};
}

bool CheckFrequencyPair(FormIo& io, FormState& form) {
    const std::string_view verdict = JudgeFrequencyPair(form);
    if (verdict.empty()) return true;
    if (verdict == kEnterFirst) {
        form.FieldExit = kExitEnterFirst;
        ShowError(io, verdict);
        return false;
    }
    ShowError(io, verdict);
    BlankFrequencyFields(io.console);
    // The bands keep their values; the judgement ignores them while both frequencies are 0.
    form.TxFreq = 0;
    form.RxFreq = 0;
    return false;
}

}  // namespace varo
