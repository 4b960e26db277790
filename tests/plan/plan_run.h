#pragma once

// Runs plans from text in the tests, in parts or in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plan/plan.h"

namespace varo {

// Hands the text over in pieces of `step` bytes, to cross every boundary.
inline ByteSource FromText(std::string text, std::size_t step = 1 << 16) {
    auto data = std::make_shared<std::string>(std::move(text));
    auto at = std::make_shared<std::size_t>(0);
    return [data, at, step](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, step, data->size() - *at});
        std::memcpy(buffer, data->data() + *at, n);
        *at += n;
        return static_cast<long>(n);
    };
}

// Every record as the reader gives it: its lines, its marks and each
// field's text and whether it was quoted or clean. The grammar alone, or
// with the reader's quick path.
inline std::vector<std::string> Described(const std::string& text, std::size_t step = 1 << 16, char separator = ',',
                                          bool grammar_only = false) {
    CsvReader reader(FromText(text, step), separator);
    if (grammar_only) reader.GrammarOnly();
    CsvRecord r;
    std::vector<std::string> records;
    while (reader.Next(r)) {
        std::string d = std::to_string(r.line) + "-" + std::to_string(r.end_line) +
                        (r.invalid_text ? " invalid" : "") + (r.too_long ? " long" : "") +
                        (r.unterminated_quote ? " open" : "") + ":";
        for (std::size_t i = 0; i < r.count; ++i)
            d += std::string(" [") + (r.fields[i].quoted ? "q" : "") + (r.fields[i].clean ? "" : "!") + "]" +
                 std::string(r.Field(i));
        records.push_back(d);
    }
    return records;
}

struct PlanRun {
    int code = -1;
    std::string out;
    std::string error;
    std::vector<std::string> warnings;
    friend bool operator==(const PlanRun&, const PlanRun&) = default;
};

// Parts of a large plan are worked out on this many threads, whatever the
// machine has, so a two-core machine runs the paths a large one does.
constexpr unsigned kInParts = 3;
constexpr unsigned kInOrder = 1;

// A plan run from text handed over in pieces of step bytes.
inline PlanRun Plan(const std::string& text, std::string_view format = "csv", PlanMode mode = PlanMode::kCompute,
             std::size_t step = 1 << 16, unsigned workers = kInParts) {
    PlanRun run;
    const PlanOutput output{[&](std::string_view s) { run.out += s; return true; },
                            [&](std::string_view line) { run.warnings.emplace_back(line); }};
    const PlanOutcome outcome = RunPlan(FromText(text, step), "plan.csv", *FindPlanWriter(format), output, {mode, workers});
    run.code = outcome.ExitCode();
    run.error = outcome.error;
    return run;
}

inline std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(VARO_SOURCE_DIR) + "/tests/plan/golden/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

}  // namespace varo
