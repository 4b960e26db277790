#pragma once

#include <string>
#include <string_view>

#include "plan/columns.h"
#include "plan/csv_reader.h"
#include "plan/runs.h"
#include "plan/writers.h"

namespace varo {

struct PlanRunOptions {
    PlanMode mode = PlanMode::kCompute;
    // Threads to work on parts of a large plan at once: 0 for every core
    // this process may use, 1 to read it in order. Writers that number
    // their channels always read in order.
    unsigned workers = 0;
};

// How a plan run ended.
struct PlanOutcome {
    enum class Kind {
        kAccepted,      // every channel accepted (and, in a check, every board matching its record)
        kRefused,       // a channel refused or unlike its record
        kFailed,        // the plan could not be read, or not to its end: error says where and why
        kOutputFailed,  // the output failed; the caller knows why
    };
    Kind kind = Kind::kAccepted;
    std::string error;  // one line naming the file (and line), for kFailed

    int ExitCode() const { return kind == Kind::kAccepted ? 0 : kind == Kind::kRefused ? 1 : 2; }
};

// Reads a channel plan (CSV with model, tx and rx columns, separated by
// commas, semicolons or tabs as its header is) and writes one result per
// channel, in input order, in the plan's own style. Memory running out
// ends the run with "out of memory" (kFailed); std::bad_alloc leaves it
// only where memory ran out before the run began, nothing read or written.
PlanOutcome RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
                    const PlanRunOptions& options = {});

// The separator a plan's bytes use: the one of kSeparators its first record
// that is not blank has most of outside quotes (each read with its own), a
// comma when it has none.
char DetectSeparator(std::string_view bytes);

}  // namespace varo
