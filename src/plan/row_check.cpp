// Plan step 5, rows: the recorded links read back, compared and filled in.
#include "plan/row_check.h"

#include <algorithm>

#include "plan/decimal_mark.h"
#include "radio/catalogue.h"
#include "radio/readback.h"

namespace varo {
namespace {

std::string_view Recorded(const CsvRecord& row, std::size_t column) {
    return column < row.count && row.fields[column].clean ? row.Field(column) : std::string_view();
}

// A recorded links field that holds something the labels cannot be read from.
bool Unreadable(const CsvRecord& row, std::size_t column) {
    return column < row.count && !row.fields[column].clean && !row.Field(column).empty();
}

}  // namespace

void RowCheck::Fill(const CsvRecord& row, int slot, std::string_view& tx, std::string_view& rx) {
    filled_tx_.clear();
    filled_rx_.clear();
    if (slot == 0) return;
    const int group = ModelCatalogue::GroupOfSlot(slot);
    FillSide(Recorded(row, columns_.recorded_tx), group, 0, tx, filled_tx_);
    FillSide(Recorded(row, columns_.recorded_rx), group, LoadCatalogue().IfOffset(group), rx, filled_rx_);
}

// The frequency is filled in as the form would read it, with a point; the
// output shows it in the plan's style.
void RowCheck::FillSide(std::string_view links, int group, FreqCount offset, std::string_view& freq,
                        std::string& filled) {
    if (!freq.empty() || links.empty()) return;
    const LinksRead read = ParseLinkLabels(group, links);
    if (!read.error.empty()) return;
    filled.clear();
    AppendFreqExact(filled, LinksFrequency(group, read.cut) - offset);
    freq = filled;
}

void RowCheck::Judge(const CsvRecord& row, const ChannelResult& r, bool accepted) {
    verdict_.clear();
    notes_.clear();
    matches_ = true;
    if (r.group == 0) return;
    bool compared = false;
    const FreqCount offset = LoadCatalogue().IfOffset(r.group);
    JudgeSide(r.group, {"tx", Recorded(row, columns_.recorded_tx), Unreadable(row, columns_.recorded_tx),
                        !filled_tx_.empty(), 0, accepted ? r.tx : 0, r.tx_links},
              compared);
    JudgeSide(r.group, {"rx", Recorded(row, columns_.recorded_rx), Unreadable(row, columns_.recorded_rx),
                        !filled_rx_.empty(), offset, accepted ? r.rx : 0, r.rx_links},
              compared);
    if (verdict_.empty()) {
        matches_ = compared;
        verdict_ = compared ? "match" : "no links recorded";
        if (!notes_.empty()) verdict_.append(" (").append(notes_).append(")");
    } else {
        matches_ = false;
    }
    InPlanStyle(filled_tx_, style_);
    InPlanStyle(filled_rx_, style_);
}

// Each verdict is put together where it stands, as a check may have one
// on every row.
void RowCheck::JudgeSide(int group, const Side& side, bool& compared) {
    const std::string_view name = side.name;
    if (side.filled) {
        StartPart(verdict_);
        verdict_.append(name).append(" filled in from the links");
        return;
    }
    if (side.unreadable) {
        StartPart(verdict_);
        verdict_.append(name).append(" links cannot be read (see the warning)");
        return;
    }
    if (side.links.empty()) {
        if (side.freq == 0) return;
        StartPart(verdict_);
        verdict_.append("no ").append(name).append(" links recorded");
        return;
    }
    const LinksRead read = ParseLinkLabels(group, side.links);
    if (!read.error.empty()) {
        StartPart(verdict_);
        verdict_.append(name).append(" links: ").append(read.error);
        return;
    }
    compared = true;
    const FreqCount set = LinksFrequency(group, read.cut);
    // The weights are not powers of two: other links can set the same frequency.
    if (side.freq != 0 && set == LinksFrequency(group, side.expected)) {
        if (read.cut == side.expected) return;
        StartPart(notes_);
        notes_.append(name).append(": other links set the same frequency");
        return;
    }
    StartPart(verdict_);
    verdict_.append(name).append(" links set ");
    // Only the frequency is in the plan's style: the labels quoted are the user's own.
    const std::size_t freq = verdict_.size();
    AppendFreqExact(verdict_, set - side.offset);
    if (style_.decimal_mark != '.') std::replace(verdict_.begin() + static_cast<std::ptrdiff_t>(freq), verdict_.end(), '.', style_.decimal_mark);
    verdict_.append(" MHz");
}

}  // namespace varo
