#include "radio/catalogue.h"

#include <string>

namespace varo {
namespace {

constexpr std::string_view kLinksCut = "The codes displayed below are diode links cut.";
constexpr std::string_view kOpenPads = "The codes displayed below are open circuit pads.";

// To add a model: one row here (slot s uses group (s - 1) mod 4 + 1, so a
// new board needs its row in kGroupTable too) and raise kSlots. Offered
// slots come first; the model field, the command line's names and the help
// read them from this table.
constexpr std::array<ModelSlot, kSlots + 1> kSlotTable = {{
    {"", "", false},
    {"L310      Low Band", kLinksCut, true},
    {"L330      VHF HiBand", kLinksCut, true},
    {"L370      UHF", kLinksCut, true},
    {"Helnix    VHF", kLinksCut, true},
    {"L315      Low Band", kOpenPads, true},
    {"L335      VHF HiBand", kOpenPads, true},
    {"L375      UHF", kOpenPads, false},
    {"             ", "                                                ", false},
}};

constexpr int CountOffered() {
    int n = 0;
    while (n + 1 <= kSlots && kSlotTable[static_cast<std::size_t>(n + 1)].Offered) ++n;
    return n;
}
static_assert([] {
    for (int s = CountOffered() + 1; s <= kSlots; ++s)
        if (kSlotTable[static_cast<std::size_t>(s)].Offered) return false;
    return true;
}(), "offered slots come first, without a gap");

// The records are kept in kHz, as published; loading scales them by 10.
constexpr RadioGroup InKhz(int range_count, std::array<BandRange, 2> ranges, FreqCount offset,
                           std::array<FreqCount, kLinkPositions> weights) {
    RadioGroup g{range_count, ranges, offset * 10.0, {}};
    for (auto& r : g.Ranges) r = {r.lower * 10.0, r.upper * 10.0};
    for (int i = 0; i < kLinkPositions; ++i) g.LinkWeights[static_cast<std::size_t>(i)] = weights[static_cast<std::size_t>(i)] * 10.0;
    return g;
}

constexpr std::array<RadioGroup, kGroups + 1> kGroupTable = {{
    {0, {}, 0, {}},
    InKhz(1, {{{70000, 88000}, {0, 0}}}, 10700,
          {0, 64000, 32000, 16000, 8000, 4000, 2000, 1000, 500, 250, 200, 100, 50, 25, 12.5, 6.25}),
    InKhz(1, {{{136000, 174000}, {0, 0}}}, -21400,
          {128000, 64000, 32000, 16000, 8000, 4000, 2000, 1000, 500, 250, 200, 100, 50, 25, 12.5, 6.25}),
    InKhz(2, {{{400000, 470000}, {450000, 520000}}}, -21400,
          {409600, 204800, 102400, 51200, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25, 12.5}),
    InKhz(1, {{{160000, 175000}, {0, 0}}}, -21400,
          {204800, 102400, 51200, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25, 12.5, 6.25}),
}};

constexpr ModelCatalogue kCatalogue;

}  // namespace

const ModelSlot& ModelCatalogue::Slot(int slot) const {
    return kSlotTable[slot >= 1 && slot <= kSlots ? static_cast<std::size_t>(slot) : 0];
}

const RadioGroup& ModelCatalogue::Group(int group) const {
    return kGroupTable[group >= 1 && group <= kGroups ? static_cast<std::size_t>(group) : 0];
}

bool ModelCatalogue::HasOpenPads(int slot) const { return Slot(slot).ModelNote == kOpenPads; }

BandRange ModelCatalogue::Range(int group, int i) const {
    const RadioGroup& g = Group(group);
    return i >= 1 && i <= g.RangeCount ? g.Ranges[static_cast<std::size_t>(i - 1)] : BandRange{0, 0};
}

FreqCount ModelCatalogue::LinkWeights(int group, int position) const {
    return position >= 1 && position <= kLinkPositions ? Group(group).LinkWeights[static_cast<std::size_t>(position - 1)]
                                                       : 0;
}

std::string_view ModelCatalogue::LinkLabels(int group) const {
    return group == 4 ? "F E D C B A 9 8 7 6 5 4 3 2 1 0 " : "N9N8N7N6N5N4N3N2N1N0A5A4A3A2A1A0";
}

const ModelCatalogue& LoadCatalogue() { return kCatalogue; }

const int kOfferedSlots = CountOffered();

std::string_view OfferedItems() {
    static const std::string items = "1.." + std::to_string(kOfferedSlots);
    return items;
}

const std::array<std::string_view, kSlots + 1>& ModelNames() {
    static const std::array<std::string_view, kSlots + 1> names = [] {
        std::array<std::string_view, kSlots + 1> n{};
        for (std::size_t slot = 0; slot < n.size(); ++slot) n[slot] = kSlotTable[slot].ModelName;
        return n;
    }();
    return names;
}

}  // namespace varo
