// Plan step 2, grammar: the questions asked of the CSV grammar: lines, record ends, the first record.
#include "plan/csv_grammar.h"

#include "plan/byte_words.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace varo {

long CountLines(std::string_view bytes) {
    const long newlines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (bytes.empty() || std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) return newlines;
    // Every LF ends a line, and every CR but the first half of a CRLF.
    long lines = newlines;
    for (std::size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1))
        lines += cr + 1 == bytes.size() || bytes[cr + 1] != '\n';
    return lines;
}

namespace {

// Whether a quote met outside quotes opens a quoted field, as the grammar
// reads it: at a field's start, after blanks (the bytes begin at a
// record's start), or right after the quote that closed one, doubling it.
// Anywhere else it is text of an unquoted field.
bool OpensQuotes(std::string_view bytes, std::size_t at, std::size_t after_closing, char separator) {
    if (at == after_closing) return true;
    while (at > 0 && bytes[at - 1] == ' ') --at;
    if (at == 0) return true;
    const char before = bytes[at - 1];
    return before == separator || before == '\n' || before == '\r';
}

}  // namespace

// The grammar's reading of quotes alone: inside a quoted field a quote
// closes it; outside, one opens a field only where OpensQuotes says. So
// whether a line end is outside quotes, and ends a record, is known from
// the quotes before it: only quotes and line ends are looked at.
RecordsEnd LastRecordEnd(std::string_view bytes, char separator) {
    bool quoted = false;
    std::size_t after_closing = std::string_view::npos;
    long lines = 0;
    RecordsEnd last;
    const auto look = [&](std::size_t at) {
        switch (bytes[at]) {
            case '"':
                if (quoted) after_closing = at + 1;
                quoted = !quoted && OpensQuotes(bytes, at, after_closing, separator);
                break;
            case '\n':
                ++lines;
                if (!quoted) last = {at + 1, lines};
                break;
            case '\r':
                if (at + 1 == bytes.size()) {
                    ++lines;  // a line's end, but maybe a CRLF's first half: no record's yet
                } else if (bytes[at + 1] != '\n') {
                    ++lines;
                    if (!quoted) last = {at + 1, lines};
                }
                break;
            default: break;
        }
    };
    // Quotes and line ends are sieved from the other bytes eight at a time.
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        const std::uint64_t word = LoadWord(bytes.data() + at);
        for (std::uint64_t caught = BytesUnder(word, '\r' + 1) | EqualBytes(word, '"' * kEveryByte); caught != 0;
             caught &= caught - 1)
            look(at + static_cast<std::size_t>(std::countr_zero(caught)) / 8);
    }
    for (; at < bytes.size(); ++at) look(at);
    return last;
}

RecordsEnd LastRecordEndByGrammar(std::string_view bytes, char separator) {
    CsvGrammar grammar(separator);
    long lines = 0;
    RecordsEnd last;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        lines += grammar.BreaksLine(c);
        const CsvAction action = grammar.Step(c);
        const bool ends = action == CsvAction::kSkip ||
                          (action == CsvAction::kRecordEnd && (c == '\n' || (i + 1 < bytes.size() && bytes[i + 1] != '\n')));
        if (ends) last = {i + 1, lines};
    }
    return last;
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
        if (!text_ && looked_ - begin_ <= kMaxLineBytes) {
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
