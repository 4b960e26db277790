#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv.h"
#include "radio/channel.h"

namespace varo {

inline constexpr std::string_view kAccepted = "ok";
inline constexpr std::string_view kLineTooLong = "line too long";
inline constexpr std::string_view kInvalidText = "invalid text";
inline constexpr std::string_view kUnterminatedQuote = "unterminated quote";
inline constexpr std::string_view kMoreFields = "more fields than the header";

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The result columns the CSV output writes, in this order. A check reads
// the links columns as what the boards have, and adds the check column.
inline constexpr std::string_view kResultColumns[] = {"tx_links", "rx_synth_mhz", "rx_links",
                                                      "status",   "warning",      "check"};
inline constexpr std::size_t kResultCount = std::size(kResultColumns);
enum ResultColumn : std::size_t { kTxLinks, kRxSynth, kRxLinks, kStatus, kWarning, kCheck };

enum class PlanMode {
    kCompute,  // the links worked out from the frequencies
    kCheck,    // the recorded links compared with the frequencies
};

// Where the plan's own columns are in its header; result columns it
// already has (a plan run again over its own output) are rewritten there.
struct PlanColumns {
    std::size_t model = 0, tx = 0, rx = 0;
    std::size_t result[kResultCount] = {kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn};
    bool written[kResultCount] = {true, true, true, true, true, false};
    // The links the boards have, in a check.
    std::size_t recorded_tx = kNoColumn, recorded_rx = kNoColumn;
    std::vector<std::size_t> result_of;  // for each column of the header: its result, or kNoColumn
    bool IsResult(std::size_t i) const { return ResultAt(i) != kNoColumn; }
    std::size_t ResultAt(std::size_t i) const { return i < result_of.size() ? result_of[i] : kNoColumn; }
};

// One channel of a plan with its verdict, for a writer.
struct PlanRow {
    long channel;              // 1 for the first channel
    const CsvRecord& header;
    const PlanColumns& columns;
    const CsvRecord& record;
    const ChannelResult& result;
    std::string_view status;   // kAccepted or why the row is refused
    std::string_view tx_warning = {};  // the links set another frequency
    std::string_view rx_warning = {};
    std::string_view check = {};       // a check's verdict
    // A check fills an empty frequency in from its links.
    std::string_view filled_tx = {};
    std::string_view filled_rx = {};
};

// An output format of the plan mode. To add one: a row in the table of
// plan.cpp; the options and --help read the names from it.
struct PlanWriter {
    std::string_view name;
    void (*begin)(std::string& out, const CsvRecord& header, const PlanColumns& columns);
    void (*row)(std::string& out, const PlanRow& row);
    // Whether its rows must be made one after another (it counts them);
    // otherwise parts of a large plan are made at once.
    bool in_order;
};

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

inline constexpr int kPlanOutputFailed = 2;

// Reads a channel plan (CSV with model, tx and rx columns) and writes one
// result per channel, in input order. Returns the exit code: 0 all
// accepted (and, in a check, every board matching its record), 1 any
// refused or unlike its record, 2 when the plan cannot be read (then error holds
// one line naming the file and line) or the output failed (error empty).
//
// A large plan is read in parts of whole lines that are worked out at once
// on every core, as long as each part can be read on its own; the output is
// the same byte for byte as a reading in order, which kInOrder asks for.
enum class PlanReading { kInParts, kInOrder };
int RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
            std::string& error, PlanMode mode = PlanMode::kCompute, PlanReading reading = PlanReading::kInParts);

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, LinkMask cut, std::string_view indent);

}  // namespace varo
