// Plan step 4, columns: what every later step shares once the header is read, and the sizes parts are cut by.
#pragma once

#include <cstddef>
#include <string_view>

#include "plan/columns.h"
#include "plan/csv_reader.h"
#include "plan/vocabulary.h"

namespace varo {

// How the plan writes its fields and numbers: the separator, as its
// header has it, and the decimal mark, as its own numbers have it
// (decimal_mark.h says how it is found).
struct PlanStyle {
    char separator = ',';
    char decimal_mark = '.';
    // The input began with a byte-order mark, as a spreadsheet's "CSV
    // UTF-8" and "Unicode text" do: the csv output begins with UTF-8's.
    bool byte_order_mark = false;
    // The input began with Excel's separator hint, a line "sep=;": the csv
    // output begins with it too (after the mark), so that a spreadsheet in
    // any locale splits it into the plan's columns.
    bool separator_line = false;
};

// What a run over the plan's rows needs to know, the same for every part.
struct PlanContext {
    std::string_view name;
    const CsvRecord& header;
    const PlanColumns& columns;
    const PlanStyle& style;
    PlanMode mode;
};

// A part of a large plan is this much input or a little more, cut at a
// record's end; a plan no larger is worked out without a thread.
inline constexpr std::size_t kPartBytes = 64 * 1024;
// A part's output and diagnostics are held until it is written; past this
// much (a plan with a very wide header) the rest of the part is read in
// order as it is written, so memory stays bounded whatever the input's shape.
inline constexpr std::size_t kMostPartOutput = 1024 * 1024;

}  // namespace varo
