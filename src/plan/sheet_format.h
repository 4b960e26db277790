// Plan step 6, output: the sheet, a block a channel for paper.
#pragma once

#include <string>
#include <string_view>

#include "plan/plan_row.h"

namespace varo {

void BeginSheet(std::string& out, const CsvRecord& header, const PlanColumns& columns, const PlanStyle& style);
// One channel's block, numbered: which only a reading in order knows.
void AppendSheetBlock(std::string& out, const PlanRow& row, long channel);

// A field's text as a sheet line may show it: a line break starts a line
// indented by `indent` spaces, so no field can begin a line of its own;
// other control bytes show as ^X and bytes that are not UTF-8 as \xNN.
std::string SheetText(std::string_view text, std::size_t indent);
void AppendSheetText(std::string& out, std::string_view text, std::size_t indent);

}  // namespace varo
