// Plan step 2, grammar: the CSV grammar, written once, and the questions the engine asks it.
#pragma once
//
// What each byte is to the record it is read in. The reader's
// byte-by-byte path and the header finder step through it. Two quick paths
// are second, narrower grammars: the reader's, whole lines of unquoted
// fields and of quoted ones with no quote or line break inside, anything
// else left to this one; and the part cutter's, which reads only quotes
// and line ends (which quote opens a field, which closes one) to find
// where records end. Paired tests read the same inputs through each and
// through this one alone, which keeps them alike.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace varo {

// The field separators a plan may use: spreadsheets in many locales save
// CSV with semicolons, and some with tabs.
inline constexpr std::string_view kSeparators = ",;\t";

// The longest record of a plan's own, its line end not counted: the
// columns varo writes (its results, tx and rx, the links) are not counted,
// so that a plan can always be run again over its own output.
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024;
// What those columns may take in a row varo writes: a warning names a few
// columns at the most, and quotes no text at length.
inline constexpr std::size_t kMostWrittenBytes = 8 * 1024;
// The longest line a reader takes, on every path: longer, it is too long
// however its columns are counted.
inline constexpr std::size_t kMaxLineBytes = kMaxRecordBytes + kMostWrittenBytes;

// What one byte is to the record.
enum class CsvAction : std::uint8_t {
    kNone,       // not text: a blank before a field, a quote that opens, closes or doubles
    kText,       // the byte is text of the current field
    kFieldEnd,   // a separator outside quotes: the field ends
    kRecordEnd,  // a line end outside quotes: the record ends
    kSkip,       // the LF of a CRLF that ended the record before: no part of any record
};

// A push scanner: handed one byte at a time, it says what the byte is.
// A quote opens quoting only at a field's start (after blanks); inside, a
// doubled quote is a quote and a single one closes, after which the rest
// of the field is text as it stands. Line ends inside quotes are text.
// LF, CR and CRLF each end a line.
class CsvGrammar {
public:
    enum class State : std::uint8_t { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kAfterQuoted };

    explicit CsvGrammar(char separator) : separator_(separator) {}

    CsvAction Step(char c) {
        const bool after_cr = after_cr_;
        after_cr_ = c == '\r';
        if (c == '\n' || c == '\r') {
            if (state_ == State::kQuoted) return CsvAction::kText;
            if (c == '\n' && after_cr && state_ == State::kFieldStart && !started_) return CsvAction::kSkip;
            return EndField(CsvAction::kRecordEnd);
        }
        started_ = true;
        switch (state_) {
            case State::kFieldStart:
                if (c == ' ') return CsvAction::kNone;
                if (c == '"') {
                    quoted_ = true;
                    state_ = State::kQuoted;
                    return CsvAction::kNone;
                }
                if (c == separator_) return EndField(CsvAction::kFieldEnd);
                state_ = State::kUnquoted;
                return CsvAction::kText;
            case State::kQuoted:
                if (c != '"') return CsvAction::kText;
                state_ = State::kQuoteInQuoted;
                return CsvAction::kNone;
            case State::kQuoteInQuoted:
                if (c == separator_) return EndField(CsvAction::kFieldEnd);
                state_ = c == '"' ? State::kQuoted : State::kAfterQuoted;
                return CsvAction::kText;
            case State::kUnquoted:
            case State::kAfterQuoted: break;
        }
        return c == separator_ ? EndField(CsvAction::kFieldEnd) : CsvAction::kText;
    }

    // Whether the byte ends a physical line, asked before it is stepped.
    bool BreaksLine(char c) const { return c == '\r' || (c == '\n' && !after_cr_); }

    State state() const { return state_; }
    // Between records: no byte of the next one seen yet.
    bool at_record_start() const { return state_ == State::kFieldStart && !started_; }
    bool after_cr() const { return after_cr_; }
    // The input ending now leaves a quoted field open.
    bool in_quotes() const { return state_ == State::kQuoted; }
    // Whether the field that ended last was quoted.
    bool ended_quoted() const { return ended_quoted_; }
    char separator() const { return separator_; }

    // The input ended (or its reader stopped) inside a record: its last
    // field ends as at a line end.
    void EndInput() {
        EndField(CsvAction::kRecordEnd);
        after_cr_ = false;
    }

    // The quick path read a whole record and its LF or CRLF itself.
    void PassedRecord() {
        after_cr_ = false;
        started_ = false;
    }

private:
    CsvAction EndField(CsvAction action) {
        ended_quoted_ = quoted_;
        quoted_ = false;
        state_ = State::kFieldStart;
        if (action == CsvAction::kRecordEnd) started_ = false;
        return action;
    }

    char separator_;
    State state_ = State::kFieldStart;
    bool quoted_ = false, ended_quoted_ = false;
    bool after_cr_ = false;
    bool started_ = false;  // a byte of the current record seen
};

// Physical lines in the bytes: LF, CR and CRLF each end one.
long CountLines(std::string_view bytes);

// Where the last whole record of the bytes ends, just after its line end,
// and the physical lines before it (bytes begin at a record's start); 0
// and 0 when no record in them is whole. A CR ends one only where the next
// byte shows it is no CRLF.
struct RecordsEnd {
    std::size_t end = 0;
    long lines = 0;
    friend bool operator==(const RecordsEnd&, const RecordsEnd&) = default;
};
// Found from the quotes and line ends alone, as the grammar reads them.
RecordsEnd LastRecordEnd(std::string_view bytes, char separator);
// The same, every byte stepped through the grammar: what the quick cut is
// tested against.
RecordsEnd LastRecordEndByGrammar(std::string_view bytes, char separator);

// The first record of an input that is not blank, as the grammar reads it
// with one separator, found in bytes handed over as they arrive: each byte
// is looked at once however little each read brings.
class FirstRecordScan {
public:
    explicit FirstRecordScan(char separator) : grammar_(separator) {}

    // The input's bytes so far (those handed before, and more).
    void Take(std::string_view bytes);
    // The input ended after the bytes taken.
    void Finish(std::size_t size);

    // The record and its line end are all taken.
    bool whole() const { return whole_; }
    // Where the record ends, after its line end; the bytes taken so far
    // until it is whole.
    std::size_t end() const { return end_; }
    // Where the record begins: the lines of blanks before it are behind.
    std::size_t begin() const { return begin_; }
    // Longer than a record may be, and not yet whole.
    bool over_limit() const { return !whole_ && looked_ - begin_ > kMaxLineBytes + 2; }
    // The first bytes are dropped from the input: every place moves back.
    void Forget(std::size_t bytes);
    // Separators outside quotes in the record.
    std::size_t separators() const { return separators_; }
    // Quotes in unquoted text: a sign the record is read with the wrong separator.
    bool stray_quotes() const { return stray_quotes_; }
    char separator() const { return grammar_.separator(); }

private:
    CsvGrammar grammar_;
    std::size_t looked_ = 0, begin_ = 0, end_ = 0, separators_ = 0;
    bool text_ = false;       // the record holds more than blanks
    bool stray_quotes_ = false;
    bool after_end_cr_ = false;  // the record ended with a CR: an LF may follow
    bool whole_ = false;
};

// The separator of the scans' records: the one the record read with it has
// most of outside quotes, of those that read it with no stray quote where
// any does; the first scan's when none has more.
char MostUsedSeparator(std::span<const FirstRecordScan> scans);

// The separator a plan's bytes use: the one of kSeparators its first record
// that is not blank has most of outside quotes (each read with its own), a
// comma when it has none.
char DetectSeparator(std::string_view bytes);

}  // namespace varo
