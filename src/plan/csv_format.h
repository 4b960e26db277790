// Plan step 6, output: the CSV output, fields quoted where they must be, a row put together in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plan/plan_row.h"
#include "plan/row_text.h"

namespace varo {

// The field as CSV writes it: quoted (quotes doubled) only where needed.
void AppendCsvField(std::string& out, std::string_view field, char separator = ',');
// The same written at out, which has room for CsvFieldBound bytes; returns the end.
char* WriteCsvField(char* out, std::string_view field, char separator = ',');
constexpr std::size_t CsvFieldBound(std::string_view field) { return 2 * field.size() + 2; }

// The plan's own columns, then the result columns it does not have.
void BeginCsv(std::string& out, const CsvRecord& header, const PlanColumns& columns, const PlanStyle& style);
// One channel: the plan's fields as they came, the results in their
// columns; where its longest form fits in the room left, else false with
// nothing written.
bool AppendCsvRow(RowText& out, const PlanRow& row);
// The most bytes AppendCsvRow writes for the row, its line end counted.
std::size_t CsvRowBound(const PlanRow& row);

}  // namespace varo
