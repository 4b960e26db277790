/*
 * Judges a channel in stages and stops at the first part refused, naming that part in the result.
 * The model comes first because its slot fixes the group, and the group fixes the bands, the link
 * weights and the receive offset. The two texts are then read, transmit before receive, and judged
 * together as a pair. Only an accepted pair goes on to have its links worked out.
 */
#include "radio/channel.h"

#include <array>

#include "radio/frequency.h"
#include "radio/letters.h"
#include "radio/pair.h"

namespace varo {
namespace {

// At most three digits are read, so n cannot overflow; leading zeros count for nothing, so "003"
// is slot 3.
int SlotNumber(std::string_view text) {
    if (text.empty() || text.size() > 3) return 0;
    int n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + (ch - '0');
    }
    return n >= 1 && n <= kOfferedSlots ? n : 0;
}

}  // namespace

std::string_view ModelDesignator(int slot) {
    const std::string_view full = LoadCatalogue().ModelName(slot);
    return full.substr(0, full.find(' '));
}

int FindModel(std::string_view name) {
    if (const int slot = SlotNumber(name)) return slot;
    for (int slot = 1; slot <= kOfferedSlots; ++slot)
        if (!name.empty() && SameLetters(ModelDesignator(slot), name)) return slot;
    return 0;
}

ChannelResult EvaluateChannel(std::string_view model, std::string_view tx, std::string_view rx) {
    return EvaluateChannel(FindModel(model), tx, rx);
}

ChannelResult EvaluateChannel(int slot, std::string_view tx, std::string_view rx) {
    ChannelResult r;
    // A slot outside the offered range becomes 0, so it is refused just as a name FindModel did
    // not find.
    r.slot = slot >= 1 && slot <= kOfferedSlots ? slot : 0;
    if (r.slot == 0) {
        r.status = kUnknownModel;
        r.refused = ChannelPart::kModel;
        return r;
    }
    r.group = ModelCatalogue::GroupOfSlot(r.slot);
    const FrequencyField tx_field = CheckFrequencyField(tx);
    if (!tx_field.error.accepted()) {
        r.status = tx_field.error;
        r.refused = ChannelPart::kTx;
        return r;
    }
    // An empty text also reads as 0, so the text itself has to be tested to tell "." from a blank
    // field.
    r.tx_zero = !tx.empty() && tx_field.value == 0;
    const FrequencyField rx_field = CheckFrequencyField(rx);
    if (!rx_field.error.accepted()) {
        r.status = rx_field.error;
        r.refused = ChannelPart::kRx;
        return r;
    }
    r.rx_zero = !rx.empty() && rx_field.value == 0;
    const RadioGroup& bands = LoadCatalogue().Group(r.group);
    // FindBand gives 0 both for no frequency and for one outside the bands; the value passed
    // beside it keeps the two apart.
    const FrequencyPair pair{r.group, tx_field.value, rx_field.value, FindBand(bands, tx_field.value),
                             FindBand(bands, rx_field.value)};
    r.status = JudgeFrequencyPair(pair);
    if (!r.status.accepted()) {
        r.refused = r.status == kTxOutOfRange ? ChannelPart::kTx
                    : r.status == kRxOutOfRange ? ChannelPart::kRx
                                                : ChannelPart::kPair;
        return r;
    }
    // Copied only once the pair is accepted, so a refused channel keeps zero frequencies and empty
    // link masks.
    r.tx = pair.tx;
    r.rx = pair.rx;
    if (r.tx != 0) r.tx_links = LinkPositions(r.group, r.tx, r.tx_exact);
    if (r.rx != 0) {
        // The receive links code the synthesiser's frequency, not rx itself, so rx_exact is about
        // rx plus the offset.
        r.rx_synth = ReceiveSynthFreq(r.group, r.rx);
        r.rx_links = LinkPositions(r.group, r.rx_synth, r.rx_exact);
    }
    return r;
}

}  // namespace varo
