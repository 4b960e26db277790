// Plan step 5, rows: a record judged as a channel, one row at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "plan/engine.h"
#include "plan/row_check.h"
#include "radio/readback.h"

namespace varo {

// Plans name a few models over and over, each written one way: the names
// seen, byte for byte, with the slot each names.
class ModelCache {
public:
    int Find(std::string_view name);

private:
    static std::size_t Home(std::uint64_t key, std::size_t size);
    // A name not seen yet, looked up and kept at the empty place its search
    // ended at; out of line, as it is rare.
    [[gnu::noinline]] int Learn(std::string_view name, std::size_t place);

    // Names of up to eight bytes, all that models have, are kept as one
    // number each with their length: a name is found by comparing numbers.
    // A size of 0 marks an empty place.
    static constexpr std::size_t kLongestKept = 8;
    static constexpr std::size_t kPlaces = 16;
    std::array<std::uint64_t, kPlaces> keys_{};
    std::array<std::size_t, kPlaces> sizes_{};
    std::array<int, kPlaces> slots_{};
    std::size_t used_ = 0;
};

// Turns records into judged rows, one at a time, for a writer.
class RowMaker {
public:
    using Warn = std::function<void(std::string)>;
    RowMaker(const PlanContext& context, Warn warn)
        : c_(context), warn_(std::move(warn)), check_(context.columns, context.style),
          marks_only_quoted_(context.style.separator == ',' && context.style.decimal_mark == '.') {}

    // The record worked out, as a row for a writer; valid until the next
    // call. input_failure is the errno of a failed read, for a record it cut off.
    PlanRow Row(const CsvRecord& record, int input_failure);

    bool refused() const { return refused_; }
    long last_line() const { return last_line_; }
    // Rows of another run (a part) come next: none refused or made yet.
    void Restart() {
        refused_ = false;
        last_line_ = 0;
    }

private:
    void ReadMarks(std::string_view& text, std::string& read, std::string_view& written,
                   std::string& written_buffer) const;
    void WarnOfText(const CsvRecord& record);
    void WarnOfNoFrequency(std::string_view side, std::string_view text);

    const PlanContext& c_;
    Warn warn_;
    RowCheck check_;
    ModelCache models_;
    ChannelResult result_;
    ChannelWarnings warnings_;
    std::string status_, other_warning_, tx_read_, rx_read_, tx_written_, rx_written_;
    CsvRecord cut_off_;  // no fields: what a record the input cut off is written as
    long last_line_ = 0;
    bool refused_ = false;
    // Commas between fields and decimal points: only a quoted frequency can
    // hold a comma, and none the other mark unquoted.
    const bool marks_only_quoted_;
};

}  // namespace varo
