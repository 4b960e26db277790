// Plan step 7, runners: the rows run in order, or in parts on several threads.
#pragma once

#include "plan/engine.h"
#include "plan/intake.h"
#include "plan/rows.h"
#include "plan/writers.h"

namespace varo {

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
// The most a run in parts holds besides the intake and the threads'
// stacks, whatever the plan's shape: its ring and its workers.
std::size_t MostHeldInParts(unsigned workers);

}  // namespace varo
