// Plan step 5, rows: a record's frequencies read, its channel worked out, its warnings made.
#include "plan/rows.h"

#include <cstdint>
#include <cstring>

#include "radio/frequency.h"
#include "radio/readback.h"

namespace varo {
namespace {

// Whether the bytes are UTF-8 at all; IsCleanText also refuses control bytes.
bool IsUtf8(std::string_view text) {
    std::string printable(text);
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return IsCleanText(printable);
}

// A name of up to eight bytes as one number (with its length, it is the name).
std::uint64_t NameKey(std::string_view name) {
    if (name.size() >= 4) {  // the first and last four bytes, overlapping
        std::uint32_t first, last;
        std::memcpy(&first, name.data(), sizeof first);
        std::memcpy(&last, name.data() + name.size() - sizeof last, sizeof last);
        return std::uint64_t{first} << 32 | last;
    }
    std::uint64_t key = 0;
    for (char c : name) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

}  // namespace

int ModelCache::Find(std::string_view name) {
    if (name.size() > kLongestKept) return FindModel(name);
    const std::uint64_t key = NameKey(name);
    for (std::size_t i = 0; i < used_; ++i)
        if (keys_[i] == key && sizes_[i] == name.size()) return slots_[i];
    return Learn(name);
}

int ModelCache::Learn(std::string_view name) {
    const int slot = FindModel(name);
    if (used_ < keys_.size()) {
        keys_[used_] = NameKey(name);
        sizes_[used_] = name.size();
        slots_[used_++] = slot;
    }
    return slot;
}

// A decimal comma, where the plan's style has one, read as the form's point.
std::string_view RowMaker::FrequencyText(const CsvRecord& record, std::size_t column, std::string& buffer) const {
    const std::string_view text = record.Field(column);
    if (text.find(c_.style.decimal_mark) == std::string_view::npos) return text;
    buffer.assign(text);
    for (char& c : buffer)
        if (c == c_.style.decimal_mark) c = '.';
    return buffer;
}

// Text the program does not read is carried as it came, but said so.
void RowMaker::WarnOfText(const CsvRecord& record) {
    for (std::size_t i = 0; i < record.count; ++i) {
        if (record.fields[i].clean) continue;
        AppendPart(other_warning_, ColumnName(c_.header, i) +
                                       (IsUtf8(record.Field(i)) ? " has control characters" : " is not UTF-8"));
    }
}

// "." and "0" are no frequency to the form; a plan's row says so.
void RowMaker::WarnOfNoFrequency(std::string_view side, std::string_view text) {
    AppendPart(other_warning_, std::string(side) + " '" + std::string(text) + "' counts as no frequency");
}

PlanRow RowMaker::Row(const CsvRecord& record, int input_failure) {
    const bool check = c_.mode == PlanMode::kCheck;
    last_line_ = record.line;
    warnings_.tx.clear();
    warnings_.rx.clear();
    other_warning_.clear();
    std::string_view status = ReadingProblem(record, c_.header, c_.columns);
    // A record the input cut off is written without its fields: a later run
    // over this output would take a cut-off value (an rx of 167.3 for
    // 167.3875) as the channel's.
    if (status == kInputFailed) cut_off_.line = record.line;
    PlanRow row{c_.header, c_.columns, c_.style, status == kInputFailed ? cut_off_ : record, result_, status};
    if (status.empty()) {
        const bool point = c_.style.decimal_mark == '.';
        std::string_view tx = point ? record.Field(c_.columns.tx) : FrequencyText(record, c_.columns.tx, tx_text_);
        std::string_view rx = point ? record.Field(c_.columns.rx) : FrequencyText(record, c_.columns.rx, rx_text_);
        const int slot = models_.Find(record.Field(c_.columns.model));
        if (check) check_.Fill(record, slot, tx, rx);
        result_ = EvaluateChannel(slot, tx, rx);
        row.accepted = result_.status.accepted();
        status = row.accepted ? kAccepted : result_.status.text();
        // Most rows have nothing to warn of: the warnings are looked for only
        // where their causes are.
        if (result_.status.accepted() && !(result_.tx_exact && result_.rx_exact)) {
            warnings_ = RasterWarnings(result_);
            InPlanStyle(warnings_.tx, c_.style);
            InPlanStyle(warnings_.rx, c_.style);
        }
        if (result_.tx_zero) WarnOfNoFrequency("tx", tx);
        if (result_.rx_zero) WarnOfNoFrequency("rx", rx);
        if (record.invalid_text) WarnOfText(record);
        if (check) {
            check_.Judge(record, result_, result_.status.accepted());
            row.check = check_.verdict();
            row.filled_tx = check_.filled_tx();
            row.filled_rx = check_.filled_rx();
        }
    } else {
        result_ = ChannelResult{};
        if (warn_) warn_(Diagnostic(c_.name, record, c_.header, c_.columns, status));
        if (status == kInputFailed) {
            status_ = std::string(kInputFailed) + ": " + std::strerror(input_failure);
            status = status_;
        }
    }
    // A check that finds a board unlike its record fails as a refusal does.
    refused_ = refused_ || !row.accepted || (check && !check_.matches());
    row.status = status;
    row.tx_warning = warnings_.tx;
    row.rx_warning = warnings_.rx;
    row.other_warning = other_warning_;
    return row;
}

}  // namespace varo
