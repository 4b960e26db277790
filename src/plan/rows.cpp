// Plan step 5, rows: a record's frequencies read, its channel worked out, its warnings made.
#include "plan/rows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "plan/decimal_mark.h"
#include "radio/frequency.h"
#include "radio/letters.h"
#include "radio/readback.h"

namespace varo {
namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Whether the bytes are UTF-8 at all; IsCleanText also refuses control
// bytes, so each run between them is asked alone (no UTF-8 character
// holds one).
bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t run = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsControl) - text.begin());
        if (!IsCleanText(text.substr(0, run))) return false;
        text.remove_prefix(std::min(run + 1, text.size()));
    }
    return true;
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

// The record's field in the column, or an empty one where the record is shorter.
const CsvField& FieldOf(const CsvRecord& record, std::size_t column) {
    static const CsvField kNoField;
    return column < record.count ? record.fields[column] : kNoField;
}

}  // namespace

// Where a name's search starts: the table is small, and a plan names few
// models, so nearly every name is found at its first place.
std::size_t ModelCache::Home(std::uint64_t key, std::size_t size) {
    return static_cast<std::size_t>(((key ^ size) * 0x9E3779B97F4A7C15) >> 60) % kPlaces;
}

int ModelCache::Find(std::string_view name) {
    if (name.empty() || name.size() > kLongestKept) return FindModel(name);
    const std::uint64_t key = NameKey(name);
    for (std::size_t i = Home(key, name.size());; i = (i + 1) % kPlaces) {
        if (sizes_[i] == 0) return Learn(name, i);
        if (keys_[i] == key && sizes_[i] == name.size()) return slots_[i];
    }
}

int ModelCache::Learn(std::string_view name, std::size_t place) {
    const int slot = FindModel(name);
    // One place stays empty, where every search for a name not kept ends.
    if (used_ + 1 < kPlaces) {
        keys_[place] = NameKey(name);
        sizes_[place] = name.size();
        slots_[place] = slot;
        ++used_;
    }
    return slot;
}

// A frequency as the form reads it, a decimal comma read as its point;
// and where it has the decimal mark the plan does not use, as the output
// writes it, in the plan's.
void RowMaker::ReadMarks(std::string_view& text, std::string& read, std::string_view& written,
                         std::string& written_buffer) const {
    if (text.find(c_.style.decimal_mark == '.' ? ',' : '.') != std::string_view::npos && HasOtherMark(text, c_.style)) {
        written_buffer.assign(text);
        InPlanStyle(written_buffer, c_.style);
        written = written_buffer;
    }
    if (text.find(',') != std::string_view::npos) {
        read.assign(text);
        std::replace(read.begin(), read.end(), ',', '.');
        text = read;
    }
}

// Text the program does not read is carried as it came, but said so: of
// the first few such columns, each by its name (its start, if long), so
// that the warning stays short whatever the plan's header.
void RowMaker::WarnOfText(const CsvRecord& record) {
    constexpr std::size_t kMostNamed = 8;
    std::size_t named = 0, more = 0;
    for (std::size_t i = 0; i < record.count; ++i) {
        if (record.fields[i].clean) continue;
        if (named == kMostNamed) {
            ++more;
            continue;
        }
        ++named;
        StartPart(other_warning_);
        if (i < c_.header.count) {
            other_warning_ += "column '";
            AppendQuoted(other_warning_, c_.header.Field(i));
            other_warning_ += '\'';
        } else {
            AppendFieldLabel(other_warning_, c_.header, i);
        }
        other_warning_ += IsUtf8(record.Field(i)) ? " has control characters" : " is not UTF-8";
    }
    if (more == 0) return;
    StartPart(other_warning_);
    char count[24];
    other_warning_.append("and ").append(count, static_cast<std::size_t>(std::to_chars(count, std::end(count), more).ptr - count));
    other_warning_ += more == 1 ? " more column" : " more columns";
}

// "." and "0" are no frequency to the form; a plan's row says so.
void RowMaker::WarnOfNoFrequency(std::string_view side, std::string_view text) {
    StartPart(other_warning_);
    other_warning_.append(side).append(" '").append(text).append("' counts as no frequency");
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
        // In most plans only a quoted frequency can hold a comma or the
        // other mark; the rest are taken as they stand.
        const CsvField& tx_field = FieldOf(record, c_.columns.tx);
        const CsvField& rx_field = FieldOf(record, c_.columns.rx);
        std::string_view tx = tx_field.text, rx = rx_field.text;
        if (!marks_only_quoted_ || tx_field.quoted) ReadMarks(tx, tx_read_, row.tx_text, tx_written_);
        if (!marks_only_quoted_ || rx_field.quoted) ReadMarks(rx, rx_read_, row.rx_text, rx_written_);
        const int slot = models_.Find(record.Field(c_.columns.model));
        if (check) check_.Fill(record, slot, tx, rx);
        result_ = EvaluateChannel(slot, tx, rx);
        row.accepted = result_.status.accepted();
        status = row.accepted ? kAccepted : result_.status.text();
        // Most rows have nothing to warn of: the warnings are looked for only
        // where their causes are.
        if (result_.status.accepted() && !(result_.tx_exact && result_.rx_exact)) {
            FillRasterWarnings(warnings_, result_);
            InPlanStyle(warnings_.tx, c_.style);
            InPlanStyle(warnings_.rx, c_.style);
        }
        if (result_.tx_zero) WarnOfNoFrequency("tx", record.Field(c_.columns.tx));
        if (result_.rx_zero) WarnOfNoFrequency("rx", record.Field(c_.columns.rx));
        if (record.invalid_text) WarnOfText(record);
        if (check) {
            check_.Judge(record, result_, result_.status.accepted());
            row.check = check_.verdict();
            if (!check_.filled_tx().empty()) row.tx_text = check_.filled_tx();
            if (!check_.filled_rx().empty()) row.rx_text = check_.filled_rx();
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
