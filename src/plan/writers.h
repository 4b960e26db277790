// Plan step 6, output: the table of output formats and the row writers it names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "plan/plan_row.h"
#include "plan/vocabulary.h"

namespace varo {

// A row on its own, as parts of a large plan are written at once; with
// the most bytes it may write for the row, so that room is made for it
// before it is written and an output held for its turn never grows.
struct RowWriter {
    std::size_t (*bound)(const PlanRow& row);
    // Appends the row, in room made for that many bytes.
    void (*append)(std::string& out, const PlanRow& row, std::size_t bound);
};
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
