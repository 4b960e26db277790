#pragma once

#include <array>
#include <string_view>

namespace varo {

// A frequency, bound, offset or weight in units of 100 Hz (1 MHz = 10000).
using FreqCount = double;

inline constexpr int kGroups = 4;
inline constexpr int kSlots = 8;
inline constexpr int kLinkPositions = 16;

struct BandRange {
    FreqCount lower;
    FreqCount upper;
};

struct RadioGroup {
    int RangeCount;
    std::array<BandRange, 2> Ranges;
    FreqCount IfOffset;
    std::array<FreqCount, kLinkPositions> LinkWeights;
};

struct ModelSlot {
    std::string_view ModelName;  // its first word names the model on the command line
    std::string_view ModelNote;
    bool Offered;                // the model field lets it be chosen
};

// The built-in catalogue, read-only. Slots and groups are numbered from 1;
// a number outside the table reads as an empty slot or group.
class ModelCatalogue {
public:
    std::string_view ModelName(int slot) const { return Slot(slot).ModelName; }
    std::string_view ModelNote(int slot) const { return Slot(slot).ModelNote; }
    // Whether the slot's board has solder pads to open rather than diode links to cut.
    bool HasOpenPads(int slot) const;
    int RangeCount(int group) const { return Group(group).RangeCount; }
    BandRange Range(int group, int i) const;
    FreqCount IfOffset(int group) const { return Group(group).IfOffset; }
    FreqCount LinkWeights(int group, int position) const;
    std::string_view LinkLabels(int group) const;

    static int GroupOfSlot(int slot) { return (slot - 1) % kGroups + 1; }

    const ModelSlot& Slot(int slot) const;
    const RadioGroup& Group(int group) const;
};

// The catalogue, with every value in FreqCount units.
const ModelCatalogue& LoadCatalogue();

// The slots the model field offers: 1 to kOfferedSlots.
extern const int kOfferedSlots;
// The model field's item list over the slots: "1..6".
std::string_view OfferedItems();
// The names of slots 0 to kSlots, indexed by slot.
const std::array<std::string_view, kSlots + 1>& ModelNames();

}  // namespace varo
