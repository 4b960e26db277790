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
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv.h"
#include "cli/options.h"
#include "plan/plan.h"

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

void CheckPlan(std::string_view plan, std::size_t step, std::string_view format) {
    std::string out, error;
    const int code = varo::RunPlan(Pieces(plan, step), "fuzz.csv", *varo::FindPlanWriter(format), [&out](std::string_view s) { out += s; }, error);
    Expect(code >= 0 && code <= 2, "exit code out of range");
    Expect((code == 2) == !error.empty(), "an error without exit code 2, or the other way round");
    if (format != "csv" || code == 2) return;

    varo::CsvReader reader(Pieces(out, 1 << 16));
    varo::CsvRecord header, row;
    Expect(reader.Next(header), "no header written");
    Expect(header.count >= 4 && header.Field(header.count - 1) == "status", "header without the result columns");
    std::size_t rows = 0, refused = 0;
    while (reader.Next(row)) {
        ++rows;
        Expect(!row.too_long && !row.invalid_text, "output that does not read back");
        Expect(row.count == header.count, "a row with another number of columns than the header");
        refused += row.Field(row.count - 1) != "ok";
    }
    // As many rows as the input had channels.
    varo::CsvReader input(Pieces(plan, 1 << 16));
    varo::CsvRecord record;
    std::size_t channels = 0;
    input.Next(record);
    while (input.Next(record)) ++channels;
    Expect(rows == channels, "a channel lost or added");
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
