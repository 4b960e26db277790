// Plan step 6, output: the table of output formats and the row writers it names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "plan/plan_row.h"
#include "plan/row_text.h"
#include "plan/vocabulary.h"

namespace varo {

// A row on its own, as parts of a large plan are written at once, where
// its longest form fits in the room left: false, with nothing written,
// where it does not.
using RowWriter = bool (*)(RowText& out, const PlanRow& row);
// A row with its channel number (1 for the first), which only a reading
// in order can give.
using NumberedRowWriter = void (*)(std::string& out, const PlanRow& row, long channel);

// An output format of the plan mode. To add one: a row in the table of
// writers.cpp; the options and --help read the names from it.
struct PlanWriter {
    std::string_view name;
    void (*begin)(std::string& out, const CsvRecord& header, const PlanColumns& columns, const PlanStyle& style);
    std::variant<RowWriter, NumberedRowWriter> row;
};

}  // namespace varo
