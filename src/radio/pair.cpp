/*
 * Judges a pair from its band numbers, walking the group's ranges only when both frequencies are
 * set and their bands differ.
 */
#include "radio/pair.h"

namespace varo {
namespace {

bool SharesRange(const FrequencyPair& p) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (int i = 1; i <= catalogue.RangeCount(p.group); ++i) {
        const BandRange r = catalogue.Range(p.group, i);
        if (r.lower <= p.tx && p.tx <= r.upper && r.lower <= p.rx && p.rx <= r.upper) return true;
    }
    return false;
}

}  // namespace

Verdict JudgeFrequencyPair(const FrequencyPair& p) {
    if (p.rx_band == 0 && p.rx != 0) return kRxOutOfRange;
    if (p.tx_band == 0 && p.tx != 0) return kTxOutOfRange;
    // Differing band numbers alone do not refuse: one range that holds both frequencies, ends
    // included, is enough.
    if (p.tx_band != p.rx_band && p.rx != 0 && p.tx != 0 && !SharesRange(p)) return kNotSameRange;
    if (p.tx == 0 && p.rx == 0) return kEnterFirst;
    return kAcceptedVerdict;
}

}  // namespace varo
