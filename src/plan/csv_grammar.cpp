// Plan step 2, grammar: the questions asked of the CSV grammar: lines, record ends, the first record.
#include "plan/csv_grammar.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace varo {

long CountLines(std::string_view bytes) {
    long lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) return lines;
    CsvGrammar grammar(',');  // line ends are the same whatever the separator
    lines = 0;
    for (const char c : bytes) {
        lines += grammar.BreaksLine(c);
        grammar.Step(c);
    }
    return lines;
}

std::size_t LastRecordEnd(std::string_view bytes, char separator) {
    // With no quote, the grammar has no quoted state: every LF ends a record.
    if (std::memchr(bytes.data(), '"', bytes.size()) == nullptr) {
        const std::size_t newline = bytes.rfind('\n');
        return newline == std::string_view::npos ? 0 : newline + 1;
    }
    CsvGrammar grammar(separator);
    std::size_t end = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const CsvAction action = grammar.Step(c);
        const bool ends = action == CsvAction::kSkip ||
                          (action == CsvAction::kRecordEnd && (c == '\n' || (i + 1 < bytes.size() && bytes[i + 1] != '\n')));
        if (ends) end = i + 1;
    }
    return end;
}

void FirstRecordScan::Take(std::string_view bytes) {
    for (; looked_ < bytes.size() && !whole_; ++looked_) {
        const char c = bytes[looked_];
        if (after_end_cr_) {
            whole_ = true;
            if (c == '\n') end_ = looked_ + 1;
            return;
        }
        const CsvAction action = grammar_.Step(c);
        if (action == CsvAction::kSkip) {
            begin_ = looked_ + 1;
            continue;
        }
        if (action != CsvAction::kRecordEnd) {
            text_ = text_ || action != CsvAction::kNone || c != ' ';
            stray_quotes_ = stray_quotes_ || (c == '"' && action == CsvAction::kText &&
                                              grammar_.state() != CsvGrammar::State::kQuoted);
            separators_ += action == CsvAction::kFieldEnd;
            continue;
        }
        // A line of blanks is skipped, as the reader skips it, unless it is too long.
        if (!text_ && looked_ - begin_ <= kMaxRecordBytes) {
            begin_ = looked_ + 1;
            continue;
        }
        end_ = looked_ + 1;
        if (c == '\r') after_end_cr_ = true;
        else whole_ = true;
    }
    if (!whole_ && !after_end_cr_) end_ = looked_;
}

void FirstRecordScan::Finish(std::size_t size) {
    if (!whole_ && !after_end_cr_) end_ = size;
    whole_ = true;
}

void FirstRecordScan::Forget(std::size_t bytes) {
    looked_ -= bytes;
    begin_ -= bytes;
    end_ -= std::min(end_, bytes);
}

char MostUsedSeparator(std::span<const FirstRecordScan> scans) {
    const auto better = [](const FirstRecordScan& a, const FirstRecordScan& b) {
        if (a.stray_quotes() != b.stray_quotes()) return b.stray_quotes();
        return a.separators() > b.separators();
    };
    const FirstRecordScan* best = &scans.front();
    for (const FirstRecordScan& scan : scans)
        if (better(scan, *best)) best = &scan;
    return best->separator();
}

char DetectSeparator(std::string_view bytes) {
    std::vector<FirstRecordScan> scans(kSeparators.begin(), kSeparators.end());
    for (FirstRecordScan& scan : scans) {
        scan.Take(bytes);
        scan.Finish(bytes.size());
    }
    return MostUsedSeparator(scans);
}

}  // namespace varo
