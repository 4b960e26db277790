// Plan step 5, rows: one channel with its verdict, as the writers take it.
#pragma once

#include <string>
#include <string_view>

#include "plan/columns.h"
#include "plan/csv_reader.h"
#include "plan/engine.h"
#include "radio/channel.h"

namespace varo {

// A list of the plan's texts, "; " between them: where the next part starts.
inline void StartPart(std::string& list) {
    if (!list.empty()) list += "; ";
}

// Appends part to such a list.
inline void AppendPart(std::string& list, std::string_view part) {
    if (part.empty()) return;
    StartPart(list);
    list += part;
}

// One channel of a plan with its verdict, for a writer.
struct PlanRow {
    const CsvRecord& header;
    const PlanColumns& columns;
    const PlanStyle& style;
    const CsvRecord& record;
    const ChannelResult& result;
    std::string_view status;           // kAccepted or why the row is refused
    bool accepted = false;             // status is kAccepted
    std::string_view tx_warning = {};  // the links set another frequency
    std::string_view rx_warning = {};
    std::string_view other_warning = {};  // about the row's text
    std::string_view check = {};       // a check's verdict
    // The tx and rx columns where they are not written as they came: a
    // frequency a check filled in from the links, or the plan's own in the
    // plan's decimal mark where it had the other one.
    std::string_view tx_text = {};
    std::string_view rx_text = {};
};

}  // namespace varo
