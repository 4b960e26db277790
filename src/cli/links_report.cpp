#include "cli/links_report.h"

#include "radio/board_map.h"
#include "radio/catalogue.h"
#include "radio/channel.h"
#include "radio/frequency.h"
#include "radio/readback.h"

namespace varo {
namespace {

constexpr std::string_view kIndent = "              ";

std::string Line(std::string_view label, std::string_view text) {
    std::string line(label);
    line.resize(kIndent.size(), ' ');
    return line + std::string(text) + "\n";
}

std::string Judged(int group, FreqCount freq) {
    const std::string where = FindBand(group, freq) != 0 ? "in the band " : "out of the band ";
    return FormatFreqExact(freq) + " MHz, " + where + BandsText(group);
}

}  // namespace

LinksReport RenderLinksReport(int slot, std::string_view labels, bool ascii) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    const int group = ModelCatalogue::GroupOfSlot(slot);
    const LinksRead read = ParseLinkLabels(group, labels);
    if (!read.error.empty()) return {2, {}, read.error};
    const std::string_view name = catalogue.ModelName(slot);
    const bool pads = catalogue.HasOpenPads(slot);
    const FreqCount synth = LinksFrequency(group, read.cut);
    const FreqCount offset = catalogue.IfOffset(group);

    const std::string title = std::string(ModelDesignator(slot)) + ": what the " +
                              (pads ? "open pads" : "cut links") + " set";
    std::string text = title + "\n";
    for (std::size_t i = 0; i < title.size(); ++i) text += ascii ? "-" : "\u2500";
    text += "\n";
    text += Line("Model", name);
    text += Line(pads ? "Pads open" : "Links cut", LinkLabels(group, read.cut));
    text += BoardMap(group, read.cut, kIndent);
    text += Line("Synthesiser", FormatFreqExact(synth) + " MHz");
    text += Line("Transmit", Judged(group, synth));
    text += Line("Receive", Judged(group, synth - offset));
    text += Line("", "(the synthesiser minus the I.F. offset, " + FormatFreq(offset) + " MHz)");
    return {0, text, {}};
}

}  // namespace varo
