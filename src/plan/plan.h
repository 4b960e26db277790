#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "plan/csv.h"
#include "radio/channel.h"

namespace varo {

inline constexpr std::string_view kAccepted = "ok";
inline constexpr std::string_view kLineTooLong = "line too long";
inline constexpr std::string_view kInvalidText = "invalid text";

// Where the plan's own columns are in its header.
struct PlanColumns {
    std::size_t model = 0, tx = 0, rx = 0;
};

// One channel of a plan with its verdict, for a writer.
struct PlanRow {
    long channel;              // 1 for the first channel
    const CsvRecord& header;
    const PlanColumns& columns;
    const CsvRecord& record;
    const ChannelResult& result;
    std::string_view status;   // kAccepted or why the row is refused
};

// An output format of the plan mode. To add one: a row in the table of
// plan.cpp; the options and --help read the names from it.
struct PlanWriter {
    std::string_view name;
    std::string_view summary;  // for --help
    void (*begin)(std::string& out, const CsvRecord& header);
    void (*row)(std::string& out, const PlanRow& row);
};

std::span<const PlanWriter> PlanWriters();
// The writer of that name, or nullptr.
const PlanWriter* FindPlanWriter(std::string_view name);
// The names, as "csv or sheet".
std::string PlanWriterNames(std::string_view last_separator);

// Reads a channel plan (CSV with model, tx and rx columns) and writes one
// result per channel through out, in input order. Returns the exit code:
// 0 all accepted, 1 any refused, 2 when the plan cannot be read (then
// error holds one line naming the file and line).
int RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer,
            const std::function<void(std::string_view)>& out, std::string& error);

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, LinkMask cut, std::string_view indent);

}  // namespace varo
