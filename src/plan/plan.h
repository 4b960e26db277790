// The plan's face, as its callers use it: a plan's bytes in, its results out through a writer, an outcome.
#pragma once

// The steps of a run, each file opening with its number:
//   0 words       vocabulary.h: sources, modes, outputs, outcomes
//   1 bytes in    encoding, intake: the plan as UTF-8, read ahead
//   2 grammar     csv_grammar: what each byte is to its record
//   3 records     csv_reader: records from bytes, the grammar and its quick path
//   4 columns     columns, engine.h: the header's columns, the run's context
//   5 rows        rows, row_check, plan_row.h: a record judged as a channel
//   6 output      csv_format, sheet_format, writers: a row written
//   7 runners     runs.h, in_order, parts, part_queue, threads, cores
//   8 the run     plan.cpp: the header read, the rows handed to a runner
// Everything but this header and vocabulary.h is the engine's own.

#include <string_view>

#include "plan/vocabulary.h"

namespace varo {

// Reads a channel plan (CSV with model, tx and rx columns, separated by
// commas, semicolons or tabs as its header is) and writes one result per
// channel, in input order, in the plan's own style. Memory running out
// ends the run with "out of memory" (kFailed); std::bad_alloc leaves it
// only where memory ran out before the run began, nothing read or written.
PlanOutcome RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
                    const PlanRunOptions& options = {});

}  // namespace varo
