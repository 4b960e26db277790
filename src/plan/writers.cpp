// Plan step 6, output: the output formats' table, and the names the options read from it.
#include "plan/writers.h"

#include "plan/csv_format.h"
#include "plan/sheet_format.h"

namespace varo {
namespace {

const PlanWriter kWriters[] = {
    {"csv", BeginCsv, RowWriter{AppendCsvRow}},          // the plan's columns with the result columns
    {"sheet", BeginSheet, AppendSheetBlock},  // a board map of every channel, for paper
};

}  // namespace

const PlanWriter* FindPlanWriter(std::string_view name) {
    for (const PlanWriter& writer : kWriters)
        if (writer.name == name) return &writer;
    return nullptr;
}

std::string PlanWriterNames(std::string_view last_separator) {
    std::string names;
    for (std::size_t i = 0; i < std::size(kWriters); ++i) {
        if (i > 0) names += i + 1 == std::size(kWriters) ? last_separator : std::string_view(", ");
        names += kWriters[i].name;
    }
    return names;
}

}  // namespace varo
