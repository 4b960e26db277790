// Plan step 4, columns: the plan's decimal mark, found in its own numbers once the header is read.
#pragma once

#include <string>
#include <string_view>

#include "plan/columns.h"
#include "plan/engine.h"

namespace varo {

// The decimal mark of a number's text: its first point or comma between
// two digits; 0 where it has none.
char DecimalMarkOf(std::string_view text);

// The decimal mark of a plan whose rows begin with these bytes: that of
// the first tx or rx value with one. Where none has one, the separator's
// custom: a comma where fields are not separated by commas (as
// spreadsheets in comma locales save them), else a point.
char PlanDecimalMark(std::string_view rows, char separator, const PlanColumns& columns);

// A number in the plan's style: each point or comma between two digits
// becomes the plan's decimal mark.
void InPlanStyle(std::string& text, const PlanStyle& style);

// Whether InPlanStyle would change the text.
bool HasOtherMark(std::string_view text, const PlanStyle& style);

}  // namespace varo
