#include "radio/channel.h"

#include <cctype>

#include "radio/frequency.h"
#include "radio/link_code.h"
#include "radio/pair_check.h"

namespace varo {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

int FindModel(std::string_view name) {
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '0' + kOfferedSlots) return name[0] - '0';
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (int slot = 1; slot <= kOfferedSlots; ++slot) {
        const std::string_view full = catalogue.ModelName(slot);
        if (!name.empty() && SameLetters(full.substr(0, full.find(' ')), name)) return slot;
    }
    return 0;
}

FrequencyField CheckFrequencyField(std::string_view text) {
    if (text.find_first_not_of(kFreqCharacters) != std::string_view::npos) return {kInvalidFrequency, 0};
    const FreqText parsed = ParseFrequencyText(text);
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
