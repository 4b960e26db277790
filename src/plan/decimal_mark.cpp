// Plan step 4, columns: the plan's decimal mark, which it is, and numbers written in it.
#include "plan/decimal_mark.h"

#include "plan/csv_reader.h"

namespace varo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsMark(char c) { return c == '.' || c == ','; }

// Where the text's first mark between two digits is, from `from` on; npos where none is.
std::size_t MarkAt(std::string_view text, std::size_t from = 1) {
    for (std::size_t i = from; i + 1 < text.size(); ++i)
        if (IsMark(text[i]) && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) return i;
    return std::string_view::npos;
}

}  // namespace

char DecimalMarkOf(std::string_view text) {
    const std::size_t at = MarkAt(text);
    return at == std::string_view::npos ? '\0' : text[at];
}

char PlanDecimalMark(std::string_view rows, char separator, const PlanColumns& columns) {
    CsvReader reader(ViewSource(rows), 1, separator);
    CsvRecord record;
    while (reader.Next(record))
        for (const std::size_t column : {columns.tx, columns.rx})
            if (const char mark = DecimalMarkOf(record.Field(column)); mark != '\0') return mark;
    return separator == ',' ? '.' : ',';
}

void InPlanStyle(std::string& text, const PlanStyle& style) {
    for (std::size_t at = MarkAt(text); at != std::string_view::npos; at = MarkAt(text, at + 1))
        text[at] = style.decimal_mark;
}

bool HasOtherMark(std::string_view text, const PlanStyle& style) {
    for (std::size_t at = MarkAt(text); at != std::string_view::npos; at = MarkAt(text, at + 1))
        if (text[at] != style.decimal_mark) return true;
    return false;
}

}  // namespace varo
