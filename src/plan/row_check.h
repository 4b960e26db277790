// Plan step 5, rows: a check's comparison of the recorded links with the frequencies.
#pragma once

#include <string>
#include <string_view>

#include "plan/plan_row.h"

namespace varo {

// A check's own work on a row: the recorded links of each side compared
// by the frequency they set, and the frequencies a row leaves empty
// filled in from them.
class RowCheck {
public:
    RowCheck(const PlanColumns& columns, const PlanStyle& style) : columns_(columns), style_(style) {}

    // Before the channel is judged: fills tx or rx in from their links.
    void Fill(const CsvRecord& row, int slot, std::string_view& tx, std::string_view& rx);
    // After: the verdict, "match" or what differs.
    void Judge(const CsvRecord& row, const ChannelResult& r, bool accepted);

    std::string_view verdict() const { return verdict_; }
    // Whether every recorded board sets what the plan asks.
    bool matches() const { return matches_; }
    std::string_view filled_tx() const { return filled_tx_; }
    std::string_view filled_rx() const { return filled_rx_; }

private:
    struct Side {
        std::string_view name;       // "tx", "rx"
        std::string_view links;      // as recorded
        bool unreadable;             // recorded in text that is not clean
        bool filled;                 // the frequency came from these links
        FreqCount offset;            // the synthesiser's offset from the side's frequency
        FreqCount freq;              // 0 when there is none to compare with
        LinkMask expected;           // the links varo would cut
    };
    void JudgeSide(int group, const Side& side, bool& compared);
    void FillSide(std::string_view links, int group, FreqCount offset, std::string_view& freq, std::string& filled);

    const PlanColumns& columns_;
    const PlanStyle& style_;
    std::string filled_tx_, filled_rx_, verdict_, notes_;
    bool matches_ = true;
};

}  // namespace varo
