#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plan/intake.h"
#include "plan/rows.h"
#include "plan/writers.h"

namespace varo {

// Where a plan run's output and its diagnostics go. write returns false
// when the output failed; the run then stops at once.
struct PlanOutput {
    std::function<bool(std::string_view)> write;
    std::function<void(std::string_view)> warn;  // one line a refused row that could not be read whole
};

// A part of a large plan is this much input or a little more, cut at a
// record's end; a plan no larger is worked out without a thread.
inline constexpr std::size_t kPartBytes = 64 * 1024;
// A part's output and diagnostics are held until it is written; past this
// much (a plan with a very wide header) the rest of the part is read in
// order as it is written, so memory stays bounded whatever the input's shape.
inline constexpr std::size_t kMostPartOutput = 1024 * 1024;

// How a run over rows went.
struct RowsRun {
    bool output_failed = false;
    bool refused = false;     // a row refused, or a board unlike its record
    long last_line = 0;       // where the last row started; 0 when there was none
    int input_failure = 0;    // errno of a failed read
};

// The rows from the intake to its end, one after another, each written as
// it comes (in pieces, so memory stays small).
RowsRun RunInOrder(const PlanContext& context, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake);
// The same from a reader already made, to its end.
RowsRun RunInOrder(const PlanContext& context, const PlanWriter& writer, const PlanOutput& output,
                   CsvReader& reader);

// The same on `workers` threads: the intake cut into parts of whole
// records, each part worked out on its own, the parts written in order by
// the calling thread. The output is the same byte for byte. Where a part
// cannot be had (a record longer than parts may grow, a thread that cannot
// start, memory running out) the rest is read in order.
RowsRun RunInParts(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake, unsigned workers);

}  // namespace varo
