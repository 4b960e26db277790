// Feeds any bytes to the option parser and the plan reader. The first
// bytes up to a 0x01 are the command line (0x00 separates arguments); the
// rest is the plan, handed over in pieces whose sizes the input sets too.
// The bytes 0x02 0x03 in the plan make a large plan from a small input:
// the bytes after the byte that follows them are repeated, as many times
// as that byte says, up to 384 KiB (six parts). The first byte's high
// bits may send the plan as UTF-16. The CSV written must read back: a
// header and one row per channel, each with the input's columns and the
// result columns, in the plan's separator; a plan with a decimal comma
// reads as the same plan with points; UTF-16 as its UTF-8 with its mark.
// The part cutter's quick reading of quotes cuts the plan where the
// grammar does.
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

#include "plan/csv_grammar.h"
#include "plan/csv_reader.h"
#include "cli/options.h"
#include "plan/plan.h"
#include "plan/sheet_format.h"
#include "plan_input.h"
#include "radio/letters.h"

namespace {

using varo::fuzz::Expect;
using varo::fuzz::Pieces;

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
    bool stray_quote = false;  // a quote in unquoted text
};

std::vector<PlainRecord> PlainRead(std::string_view text, char separator) {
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
        r.too_long = bytes > varo::kMaxLineBytes;
        // A line of blanks is skipped, unless it is too long.
        const bool blank = r.fields.size() == 1 && r.fields[0].empty() && !any && !r.too_long;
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
        if (c == separator) {
            end_field();
            any = true;
        } else if (c == '"' && field.empty() && !quoted) {
            quoted = in_quotes = any = true;
        } else if (c != ' ' || !field.empty() || quoted) {  // blanks after a closing quote are text
            r.stray_quote = r.stray_quote || c == '"';
            field += c;
            any = true;
        }
    }
    if (in_quotes) r.open_quote = true;
    if (any || !field.empty() || quoted || r.open_quote) end_record();
    return records;
}

// How a plan reads, worked out plainly: its separator (a first line
// "sep=X" names it, else the one its first record has most of, read with
// each, where a reading with no stray quote beats one with), and its text
// after a byte-order mark and the hint.
struct PlainPlan {
    char separator = ',';
    std::string_view text;
    bool hinted = false;  // the first line named the separator
};

PlainPlan PlainSeparator(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.size() >= 5 && varo::SameLetters(text.substr(0, 4), "sep=") &&
        (text.size() == 5 || text[5] == '\n' || text[5] == '\r') && std::string_view("\"\r\n ").find(text[4]) == std::string_view::npos) {
        const std::size_t end = text.substr(5, 2) == "\r\n" ? 7 : std::min<std::size_t>(6, text.size());
        return {text[4], text.substr(end), true};
    }
    PlainPlan best{',', text};
    bool best_stray = true;
    std::size_t most = 0;
    for (char separator : {',', ';', '\t'}) {
        const std::vector<PlainRecord> records = PlainRead(text.substr(0, std::min<std::size_t>(text.size(), 1 << 18)), separator);
        if (records.empty()) continue;
        const bool stray = records.front().stray_quote;
        const std::size_t count = records.front().fields.size() - 1;
        if ((best_stray && !stray) || (stray == best_stray && count > most)) {
            best.separator = separator;
            best_stray = stray;
            most = count;
        }
    }
    return best;
}

struct Run {
    int code = 0;
    std::string out, error;
    bool capped = false;  // the output grew past kMostOutput and was stopped there
    bool operator==(const Run&) const = default;
};

// Every row repeats the header's columns (the sheet their names), so a
// wide header makes an output hundreds of times its plan: past this much
// the run is stopped, and only its beginning checked, so that searching stays fast.
constexpr std::size_t kMostOutput = 8 << 20;

Run RunOnce(std::string_view plan, std::size_t step, std::string_view format, unsigned workers) {
    Run run;
    const auto write = [&run](std::string_view s) {
        run.out += s;
        run.capped = run.out.size() > kMostOutput;
        return !run.capped;
    };
    const varo::PlanOutcome outcome = varo::RunPlan(Pieces(plan, step), "fuzz.csv", *varo::FindPlanWriter(format),
                                                    varo::PlanOutput{write, {}}, {varo::PlanMode::kCompute, workers});
    run.code = outcome.ExitCode();
    run.error = outcome.error;
    return run;
}

std::string CommasAsPoints(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

void CheckPlan(std::string_view plan, std::size_t step, std::string_view format) {
    const Run run = RunOnce(plan, step, format, 3);
    if (run.capped) {
        // Stopped at the cap, each way of reading has written a beginning of the same output.
        const Run in_order = RunOnce(plan, step, format, 1);
        const std::size_t both = std::min(run.out.size(), in_order.out.size());
        Expect(in_order.capped && run.out.compare(0, both, in_order.out, 0, both) == 0, "parts and order differ");
        return;
    }
    const int code = run.code;
    const std::string& out = run.out;
    const std::string& error = run.error;
    // Read in parts or in order, the same.
    Expect(run == RunOnce(plan, step, format, 1), "parts and order differ");
    Expect(code >= 0 && code <= 2, "exit code out of range");
    Expect((code == 2) == !error.empty(), "an error without exit code 2, or the other way round");
    const PlainPlan plain = PlainSeparator(plan);
    // A decimal comma is read as a point: the plan with points in its
    // place runs the same, but for the commas it carries.
    if (plain.separator != ',' && plain.separator != '.' && format == "csv") {
        const Run points = RunOnce(CommasAsPoints(std::string(plan)), step, format, 3);
        Expect(points.capped || (points.code == code && CommasAsPoints(points.out) == CommasAsPoints(out) &&
                                 CommasAsPoints(points.error) == CommasAsPoints(error)),
               "a decimal comma reads otherwise than a point");
    }
    if (code == 2) return;

    const std::vector<PlainRecord> input = PlainRead(plain.text, plain.separator);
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

    // The input's byte-order mark begins the output (where there is none,
    // the header's own text may begin with the same bytes).
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const bool marked = plan.starts_with(kMark) || plan.starts_with("\xFF\xFE") || plan.starts_with("\xFE\xFF");
    Expect(!marked || std::string_view(out).starts_with(kMark), "the byte-order mark not kept");
    std::string_view written = std::string_view(out).substr(marked ? kMark.size() : 0);
    // A hint is the output's first line too, as Excel wrote it.
    if (plain.hinted) {
        const std::string hint = std::string("sep=") + plain.separator + "\n";
        Expect(written.starts_with(hint), "the separator's hint not kept");
        written.remove_prefix(hint.size());
    }
    const std::vector<PlainRecord> output = PlainRead(written, plain.separator);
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
            Expect(at < row.fields.size(), "an input field lost");
            // A frequency may come back in the plan's other decimal mark.
            const bool frequency = f < in_header.fields.size() && (varo::SameLetters(in_header.fields[f], "tx") ||
                                                                    varo::SameLetters(in_header.fields[f], "rx"));
            Expect(row.fields[at] == in.fields[f] ||
                       (frequency && CommasAsPoints(row.fields[at]) == CommasAsPoints(in.fields[f])),
                   "an input field changed");
        }
    }
    Expect((refused > 0) == (code == 1), "exit code does not match the refusals");
}


// The plan with the bytes after the mark and its count byte repeated.
std::string Expanded(std::string_view plan) {
    constexpr std::size_t kMostBytes = 384 * 1024;
    constexpr std::string_view kRepeat = "\x02\x03";
    const std::size_t mark = plan.find(kRepeat);
    const std::size_t count = mark + kRepeat.size();
    if (mark == std::string_view::npos || count >= plan.size()) return std::string(plan);
    const std::string_view repeated = plan.substr(count + 1);
    std::string text(plan.substr(0, mark));
    if (repeated.empty()) return text;
    const std::size_t times =
        std::min<std::size_t>(1 + static_cast<unsigned char>(plan[count]) * 64, kMostBytes / repeated.size());
    for (std::size_t i = 0; i < times; ++i) text += repeated;
    return text;
}

// Clean UTF-8 as UTF-16 with its byte-order mark; empty where the text is
// not clean, or starts with a byte-order mark of its own.
std::string AsUtf16(std::string_view text, bool big_endian) {
    if (!varo::IsCleanText(text) || text.starts_with("\xEF\xBB\xBF")) return {};
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (cp < 0x10000) {
            unit(cp);
        } else {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\x01');
    CheckOptions(input.substr(0, std::min(split, input.size())));
    const std::string plan = Expanded(split == std::string_view::npos ? input : input.substr(split + 1));
    // The part cutter, which looks only at quotes and line ends, cuts where the grammar does.
    for (const char separator : {',', ';', '\t'})
        Expect(varo::LastRecordEnd(plan, separator) == varo::LastRecordEndByGrammar(plan, separator),
               "the quick cut differs from the grammar's");
    const std::size_t step = size > 0 ? 1 + data[0] % 64 : 1;
    CheckPlan(plan, step, "csv");
    CheckPlan(plan, 1 << 16, "sheet");
    // Saved as UTF-16, the same plan.
    if (size > 0 && data[0] >= 0x80) {
        const std::string utf16 = AsUtf16(plan, (data[0] & 0x40) != 0);
        if (!utf16.empty()) {
            const Run wide = RunOnce(utf16, step, "csv", 3), narrow = RunOnce("\xEF\xBB\xBF" + plan, step, "csv", 3);
            Expect(wide.capped || narrow.capped || wide == narrow, "UTF-16 reads otherwise than UTF-8 with its mark");
        }
    }
    return 0;
}
