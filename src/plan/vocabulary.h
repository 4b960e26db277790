// Plan step 0, words: what a plan run takes and gives, shared by every step below and by callers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace varo {

// Fills the buffer with up to size bytes; 0 at the end, -1 on failure
// with errno set (an interrupted read is the source's to retry).
using ByteSource = std::function<long(char* buffer, std::size_t size)>;

enum class PlanMode {
    kCompute,  // the links worked out from the frequencies
    kCheck,    // the recorded links compared with the frequencies
};

// An output format of the plan mode ("csv", "sheet"); writers.h has the table.
struct PlanWriter;
// The writer of that name, or nullptr.
const PlanWriter* FindPlanWriter(std::string_view name);
// The names, as "csv or sheet".
std::string PlanWriterNames(std::string_view last_separator);

// Where a plan run's output and its diagnostics go. write returns false
// when the output failed; the run then stops at once.
struct PlanOutput {
    std::function<bool(std::string_view)> write;
    std::function<void(std::string_view)> warn;  // one line a refused row that could not be read whole
};

struct PlanRunOptions {
    PlanMode mode = PlanMode::kCompute;
    // Threads to work on parts of a large plan at once: 0 for every core
    // this process may use, 1 to read it in order. Writers that number
    // their channels always read in order.
    unsigned workers = 0;
    // The output is shown as it is written (a terminal, a console), where a
    // byte-order mark would be a blank cell or "∩╗┐": it goes without one.
    bool shown = false;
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

}  // namespace varo
