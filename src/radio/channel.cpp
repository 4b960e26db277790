#include "radio/channel.h"

#include <array>

#include "form/text.h"
#include "radio/frequency.h"
#include "radio/link_code.h"
#include "radio/pair_check.h"

namespace varo {

int FindModel(std::string_view name) {
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '0' + kOfferedSlots) return name[0] - '0';
    // The designators: the first word of each offered model's name.
    static const std::array<std::string_view, kOfferedSlots + 1> designators = [] {
        std::array<std::string_view, kOfferedSlots + 1> words{};
        for (int slot = 1; slot <= kOfferedSlots; ++slot) {
            const std::string_view full = LoadCatalogue().ModelName(slot);
            words[static_cast<std::size_t>(slot)] = full.substr(0, full.find(' '));
        }
        return words;
    }();
    for (int slot = 1; slot <= kOfferedSlots; ++slot)
        if (!name.empty() && SameLetters(designators[static_cast<std::size_t>(slot)], name)) return slot;
    return 0;
}

FrequencyField CheckFrequencyField(std::string_view text) {
    const FreqText parsed = ParseFrequencyText(text);
    if (parsed.foreign) return {kInvalidFrequency, 0};
    if (parsed.error.empty() && text.size() > static_cast<std::size_t>(kFreqFieldLength))
        return {kInvalidFrequency, 0};
    return {parsed.error, parsed.value};
}

ChannelResult EvaluateChannel(std::string_view model, std::string_view tx, std::string_view rx) {
    ChannelResult r;
    r.slot = FindModel(model);
    if (r.slot == 0) {
        r.status = kUnknownModel;
        return r;
    }
    r.group = ModelCatalogue::GroupOfSlot(r.slot);
    const FrequencyField tx_field = CheckFrequencyField(tx);
    if (!tx_field.error.empty()) {
        r.status = tx_field.error;
        return r;
    }
    const FrequencyField rx_field = CheckFrequencyField(rx);
    if (!rx_field.error.empty()) {
        r.status = rx_field.error;
        return r;
    }
    FormState form;
    form.GroupNo = r.group;
    form.TxFreq = tx_field.value;
    form.RxFreq = rx_field.value;
    form.TxBand = FindBand(r.group, form.TxFreq);
    form.RxBand = FindBand(r.group, form.RxFreq);
    r.status = JudgeFrequencyPair(form);
    if (!r.status.empty()) return r;
    r.tx = form.TxFreq;
    r.rx = form.RxFreq;
    r.tx_links = LinkPositions(r.group, r.tx);
    if (r.rx != 0) {
        r.rx_synth = r.rx + LoadCatalogue().IfOffset(r.group);
        r.rx_links = LinkPositions(r.group, r.rx_synth);
    }
    return r;
}

}  // namespace varo
