// Feeds any bytes to the option parser and the plan reader. The first
// bytes up to a 0x01 are the command line (0x00 separates arguments); the
// rest is the plan, handed over in pieces whose sizes the input sets too.
// The CSV written must read back: a header and one row per channel, each
// with the input's columns and the four result columns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv_reader.h"
#include "cli/options.h"
#include "plan/plan.h"
#include "plan/sheet_format.h"
#include "radio/letters.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what) {
    if (!holds) Broken(what);
}

varo::ByteSource Pieces(std::string_view text, std::size_t step) {
    auto at = std::make_shared<std::size_t>(0);
    return [text, step, at](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, step, text.size() - *at});
        std::memcpy(buffer, text.data() + *at, n);
        *at += n;
        return static_cast<long>(n);
    };
}

void CheckOptions(std::string_view line) {
    std::vector<std::string> args{"varo"};
    for (std::size_t from = 0; from <= line.size() && args.size() < 16;) {
        const std::size_t to = std::min(line.find('\0', from), line.size());
        args.emplace_back(line.substr(from, to - from));
        from = to + 1;
    }
    const varo::Options o = varo::ParseOptions(args);
    if (o.error.empty() && o.mode == varo::Options::Mode::kSheet) Expect(o.slot >= 1 && o.slot <= 6, "sheet without a model");
}

// A second CSV reader, written plainly from the rules and sharing no code
// with the program's: byte by byte, no fast paths.
struct PlainRecord {
    std::vector<std::string> fields;
    long line = 0;
    bool too_long = false, open_quote = false;
};

std::vector<PlainRecord> PlainRead(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<PlainRecord> records;
    PlainRecord r;
    std::string field;
    bool quoted = false, in_quotes = false, any = false;
    std::size_t bytes = 0;
    long line = 1;
    r.line = 1;
    auto end_field = [&] {
        if (!quoted) {
            while (!field.empty() && field.back() == ' ') field.pop_back();
        }
        r.fields.push_back(field);
        field.clear();
        quoted = false;
    };
    auto end_record = [&] {
        end_field();
        r.too_long = bytes > varo::kMaxRecordBytes;
        const bool blank = r.fields.size() == 1 && r.fields[0].empty() && !any;
        if (!blank) records.push_back(r);
        r = PlainRecord{};
        r.line = line;
        any = false;
        bytes = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            if (crlf) {
                if (in_quotes) ++bytes;
                ++i;
            }
            ++line;
            if (in_quotes) {
                field += crlf ? "\r\n" : std::string(1, c);  // kept as it came
                ++bytes;
                continue;
            }
            end_record();
            continue;
        }
        ++bytes;
        if (in_quotes) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i, ++bytes;
            else in_quotes = false;
            continue;
        }
        if (c == ',') {
            end_field();
            any = true;
        } else if (c == '"' && field.empty() && !quoted) {
            quoted = in_quotes = any = true;
        } else if (c != ' ' || !field.empty() || quoted) {  // blanks after a closing quote are text
            field += c;
            any = true;
        }
    }
    if (in_quotes) r.open_quote = true;
    if (any || !field.empty() || quoted || r.open_quote) end_record();
    return records;
}

void CheckPlan(std::string_view plan, std::size_t step, std::string_view format) {
    std::string out;
    const varo::PlanOutcome outcome =
        varo::RunPlan(Pieces(plan, step), "fuzz.csv", *varo::FindPlanWriter(format),
                      varo::PlanOutput{[&out](std::string_view s) { out += s; return true; }, {}},
                      {varo::PlanMode::kCompute, 3});
    const int code = outcome.ExitCode();
    const std::string& error = outcome.error;
    // Read in parts or in order, the same.
    std::string in_order;
    const varo::PlanOutcome in_order_outcome = varo::RunPlan(
        Pieces(plan, step), "fuzz.csv", *varo::FindPlanWriter(format),
        varo::PlanOutput{[&in_order](std::string_view s) { in_order += s; return true; }, {}},
        {varo::PlanMode::kCompute, 1});
    const int in_order_code = in_order_outcome.ExitCode();
    const std::string& in_order_error = in_order_outcome.error;
    Expect(code == in_order_code && out == in_order && error == in_order_error, "parts and order differ");
    Expect(code >= 0 && code <= 2, "exit code out of range");
    Expect((code == 2) == !error.empty(), "an error without exit code 2, or the other way round");
    if (code == 2) return;

    const std::vector<PlainRecord> input = PlainRead(plan);
    Expect(!input.empty(), "a plan read without a header");
    const PlainRecord& in_header = input.front();
    if (format == "sheet") {
        // Every label a block shows is a name of the header (or a field number).
        // A name may hold ": " itself, so a line is matched by the names it starts with.
        std::size_t blocks = 0;
        for (std::size_t at = out.find("\n  "); at != std::string::npos; at = out.find("\n  ", at + 1)) {
            const std::size_t colon = out.find(": ", at);
            const std::string label = out.substr(at + 3, colon == std::string::npos ? 0 : colon - at - 3);
            if (colon == std::string::npos || label.find('\n') != std::string::npos) continue;
            if (label.starts_with("field ") || label.starts_with(' ')) continue;  // a deeper line: a warning, a map
            const std::string_view line = std::string_view(out).substr(at + 3);
            // The sheet's own lines, whose text may quote a column's name.
            const bool own = line.starts_with("Model     ") || line.starts_with("Check     ") ||
                             line.starts_with("Warning   ") || line.starts_with("Transmit  ") ||
                             line.starts_with("Receive   ");
            if (own) continue;
            bool named = false;
            for (const std::string& name : in_header.fields)
                named = named || line.starts_with(varo::SheetText(name, 4) + ": ");
            Expect(named, "a sheet label that is not a column of the header");
        }
        for (std::size_t at = out.find("Channel "); at != std::string::npos; at = out.find("\nChannel ", at + 1)) ++blocks;
        Expect(blocks == input.size() - 1, "a channel lost or added on the sheet");
        return;
    }

    const std::vector<PlainRecord> output = PlainRead(out);
    Expect(output.size() == input.size(), "a channel lost or added");
    const PlainRecord& out_header = output.front();
    // Without a check the check column is an input column like any other.
    constexpr std::size_t kComputed = varo::kResultCount - 1;
    Expect(out_header.fields.size() >= in_header.fields.size() &&
               out_header.fields.size() <= in_header.fields.size() + kComputed,
           "header without the result columns");
    // The input's columns that the results overwrite: the first of each result name.
    std::vector<bool> rewritten(in_header.fields.size());
    for (std::string_view result : std::span(varo::kResultColumns).first(kComputed)) {
        for (std::size_t f = 0; f < in_header.fields.size(); ++f) {
            if (varo::SameLetters(in_header.fields[f], result)) {
                rewritten[f] = true;
                break;
            }
        }
    }
    std::size_t status_column = 0;
    while (status_column < out_header.fields.size() && !varo::SameLetters(out_header.fields[status_column], "status"))
        ++status_column;
    Expect(status_column < out_header.fields.size(), "no status column");
    std::size_t refused = 0;
    for (std::size_t r = 1; r < input.size(); ++r) {
        const PlainRecord& in = input[r];
        const PlainRecord& row = output[r];
        Expect(row.fields.size() >= out_header.fields.size(), "a row shorter than the header");
        const std::string& status = row.fields[status_column];
        refused += status != "ok";
        if (in.open_quote) Expect(status == "unterminated quote", "an unterminated quote not refused");
        for (std::size_t f = 0; f < in.fields.size(); ++f) {
            const bool result_column = f < in_header.fields.size() && rewritten[f];
            if (in.too_long || result_column) continue;
            // Fields past the header's come after the result columns.
            const std::size_t at = f < in_header.fields.size() ? f : f - in_header.fields.size() + out_header.fields.size();
            if (f >= in_header.fields.size() && in.fields[f].empty()) continue;
            Expect(at < row.fields.size() && row.fields[at] == in.fields[f], "an input field changed or lost");
        }
    }
    Expect((refused > 0) == (code == 1), "exit code does not match the refusals");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\x01');
    CheckOptions(input.substr(0, std::min(split, input.size())));
    const std::string_view plan = split == std::string_view::npos ? input : input.substr(split + 1);
    const std::size_t step = size > 0 ? 1 + data[0] % 64 : 1;
    CheckPlan(plan, step, "csv");
    CheckPlan(plan, 1 << 16, "sheet");
    return 0;
}
