// Plan step 3, records: a quick path for whole plain lines, the grammar for the rest.
#include "plan/csv_reader.h"

#include "plan/byte_words.h"
#include "plan/encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>

namespace varo {

namespace {

enum ByteClass : unsigned char { kPlain, kStop, kUnusual };

// What ends a run of ordinary bytes, and what needs the text check.
constexpr std::array<unsigned char, 256> ClassTable(char separator) {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = (b < 0x20 || b >= 0x7F) ? kUnusual : kPlain;
    for (char b : {separator, '\n', '\r', '"'}) table[static_cast<unsigned char>(b)] = kStop;
    return table;
}

// The high bit of each byte that is not plain printable ASCII, or is a
// quote or the separator: the bytes a plain line stops at.
std::uint64_t StopBytes(std::uint64_t word, std::uint64_t separator) {
    const std::uint64_t low = word & kLow7;
    const std::uint64_t control_or_high = ~(low + 0x60 * kEveryByte) | word;  // under 0x20, or 0x80 and up
    const std::uint64_t del = low + kEveryByte;                              // 0x7F (and 0xFF)
    return (control_or_high | del | EqualBytes(word, '"' * kEveryByte) | EqualBytes(word, separator)) & kHigh;
}

// The same for a comma, in fewer steps: every byte under '-' stops, the
// blanks and signs among them too, which the reader passes over.
std::uint64_t StopBytesForComma(std::uint64_t word) {
    static_assert(',' + 1 == '-' && '"' < ',');
    const std::uint64_t low = word & kLow7;
    return (~(low + (0x80 - '-') * kEveryByte) | word | (low + kEveryByte)) & kHigh;
}

// Printable bytes that only the comma's quicker test stops at.
bool PassedOver(char c) { return c >= ' ' && c < ',' && c != '"'; }

// Only spaces are trimmed: a leading tab keeps "\t=1" from turning into a formula.
bool IsBlank(char c) { return c == ' '; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Every path ends a field here: unquoted text loses the blanks around it.
// Next makes room for this many fields before any is read, so that a field
// past them is the first that has to ask the vector.
constexpr std::size_t kPreparedFields = 16;

[[gnu::always_inline]] inline void AddField(CsvRecord& r, std::string_view text, bool quoted, std::size_t most,
                                            std::size_t end) {
    if (!quoted && !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) text = TrimBlanks(text);
    if (r.count == r.fields.size()) [[unlikely]] {
        if (r.count == most) {
            r.fields_cut = true;
            return;
        }
        r.fields.emplace_back();
    }
    r.fields[r.count++] = CsvField{text, quoted, true, static_cast<std::uint32_t>(end)};
}

// The full check, for a record with a byte outside printable ASCII.
bool MarkUncleanFields(CsvRecord& r) {
    bool any = false;
    for (std::size_t i = 0; i < r.count; ++i) {
        r.fields[i].clean = IsCleanText(r.fields[i].text);
        any = any || !r.fields[i].clean;
    }
    return any;
}

}  // namespace

CsvReader::CsvReader(ByteSource source, char separator) : CsvReader(AsUtf8(std::move(source)), 1, separator) {}

CsvReader::CsvReader(ByteSource source, long first_line, char separator)
    : source_(std::move(source)), classes_(ClassTable(separator)), separator_(separator), grammar_(separator),
      line_(first_line) {}

void CsvReader::Restart(long first_line) {
    grammar_ = CsvGrammar(separator_);
    pos_ = end_ = 0;
    eof_ = failed_ = false;
    failure_ = 0;
    line_ = first_line;
    bytes_ = 0;
    unusual_ = false;
}

bool CsvReader::Fill() {
    if (eof_) return false;
    pos_ = end_ = 0;
    const long n = source_(buffer_.data(), kBufferBytes);
    if (n <= 0) {
        eof_ = true;
        failed_ = n < 0;
        if (failed_) failure_ = errno;
        return false;
    }
    end_ = static_cast<std::size_t>(n);
    return true;
}

// A line end at `at`: LF, CR LF, or a CR whose next byte shows it is no
// CRLF's; a CR at the buffer's end is left to the slow path.
const char* LineEndAt(const char* at, const char* end) {
    if (*at == '\n') return at;
    return *at == '\r' && at + 1 < end ? at : nullptr;
}

// The bytes a line end takes: two for CR LF.
std::size_t LineEndBytes(const char* line_end) { return line_end[0] == '\r' && line_end[1] == '\n' ? 2 : 1; }

CsvReader::Fast CsvReader::TryPlainLine(CsvRecord& r) {
    // A line taken here is whole in the buffer, its line end too, so it is
    // within the limit: a longer one is the slow path's, which counts it.
    static_assert(kBufferBytes <= kMaxLineBytes + 1);
    if (grammar_.after_cr() && buffer_[pos_] == '\n') {  // the LF of a CRLF that ended the last record
        grammar_.Step(buffer_[pos_++]);
        if (pos_ == end_) return Fast::kNo;
    }
    const char* const start = buffer_.data() + pos_;
    const char* const end = buffer_.data() + end_;
    const std::uint64_t separator = kEveryByte * static_cast<unsigned char>(separator_);
    const bool comma = separator_ == ',';
    bool unusual = false;
    r.count = 0;
    r.fields_cut = false;
    const char* field = start;  // nullptr once the line's last field is taken
    const char* line_end = nullptr;
    // Eight bytes at a time; the buffer has room past its end for the last load.
    for (const char* word = start; line_end == nullptr;) {
        if (word >= end) return Fast::kNo;  // no line end yet
        const char* next = word + 8;
        const std::uint64_t bytes = LoadWord(word);
        for (std::uint64_t stops = comma ? StopBytesForComma(bytes) : StopBytes(bytes, separator); stops != 0;
             stops &= stops - 1) {
            const char* at = word + std::countr_zero(stops) / 8;
            if (at >= end) return Fast::kNo;
            const char c = *at;
            if (PassedOver(c)) {
                continue;
            } else if (c == separator_) {
                AddField(r, std::string_view(field, static_cast<std::size_t>(at - field)), false, most_fields_,
                         static_cast<std::size_t>(at - start));
                field = at + 1;
            } else if (c == '"' && at == field) {
                // A quoted field: its text stands between the quotes as it is.
                const char* close = QuotedFieldEnd(at + 1, end, unusual);
                if (close == nullptr) return Fast::kNo;
                const char* after = close + 1;
                AddField(r, std::string_view(at + 1, static_cast<std::size_t>(close - at - 1)), true, most_fields_,
                         static_cast<std::size_t>(after - start));
                if (after < end && *after == separator_) {
                    field = next = after + 1;
                } else if (after < end && LineEndAt(after, end) != nullptr) {
                    field = nullptr;
                    line_end = after;
                } else {
                    return Fast::kNo;  // text after the closing quote, or no more bytes yet
                }
                break;
            } else if (c == '\n' || c == '\r') {
                line_end = LineEndAt(at, end);
                if (line_end == nullptr) return Fast::kNo;
                break;
            } else if (c == '"') {
                return Fast::kNo;  // a quote inside unquoted text
            } else {
                unusual = true;
            }
        }
        word = next;
    }
    if (field != nullptr)
        AddField(r, std::string_view(field, static_cast<std::size_t>(line_end - field)), false, most_fields_,
                 static_cast<std::size_t>(line_end - start));
    pos_ = static_cast<std::size_t>(line_end - buffer_.data()) + LineEndBytes(line_end);
    grammar_.PassedRecord();
    r.line = r.end_line = line_++;
    r.bytes = static_cast<std::size_t>(line_end - start);
    if (r.count == 1 && r.fields[0].text.empty() && !r.fields[0].quoted) return Fast::kBlank;
    r.too_long = r.unterminated_quote = r.input_failed = false;
    r.invalid_text = unusual && MarkUncleanFields(r);
    return Fast::kRecord;
}

// The closing quote of a field whose text starts at `from`, or nullptr
// where the slow path must read it: a doubled quote to undo, a line break
// inside, or no closing quote in the buffer yet.
const char* CsvReader::QuotedFieldEnd(const char* from, const char* end, bool& unusual) const {
    for (const char* at = from; at < end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (classes_[c] == kPlain) continue;
        if (c == '"') return at + 1 < end && at[1] == '"' ? nullptr : at;
        if (c == '\n' || c == '\r') return nullptr;
        unusual = unusual || classes_[c] == kUnusual;
    }
    return nullptr;
}

bool CsvReader::Count(CsvRecord& r, std::size_t bytes) {
    bytes_ += bytes;
    if (bytes_ > kMaxLineBytes) r.too_long = true;
    return !r.too_long;
}

void CsvReader::Append(CsvRecord& r, char ch) {
    unusual_ |= classes_[static_cast<unsigned char>(ch)] == kUnusual;
    if (!r.too_long) r.storage.push_back(ch);
}

void CsvReader::AppendRun(CsvRecord& r, char ch) {
    std::size_t end = pos_;
    bool unusual = classes_[static_cast<unsigned char>(ch)] == kUnusual;
    for (; end < end_; ++end) {
        const unsigned char c = classes_[static_cast<unsigned char>(buffer_[end])];
        if (c == kStop) break;
        unusual |= c == kUnusual;
    }
    unusual_ |= unusual;
    const std::size_t length = end - pos_ + 1;
    // The byte ch was counted as it was read.
    if (Count(r, length - 1)) {
        const char* const run = buffer_.data() + pos_ - 1;
        r.storage.insert(r.storage.end(), run, run + length);
    }
    pos_ = end;
}

// While a record is read slowly, r.count counts its stored fields and the
// one being read is the end of r.storage. Past the limit no field is
// stored, so the fields before it stay as they were read; past the most
// fields kept, none more is.
void CsvReader::EndField(CsvRecord& r, std::size_t read_end) {
    if (r.too_long || r.fields_cut) return;
    if (r.count == most_fields_) {
        r.fields_cut = true;
        return;
    }
    if (r.count == stored_.size()) stored_.emplace_back();
    stored_[r.count++] = {r.storage.size(), read_end, grammar_.ended_quoted()};
}

void CsvReader::StartRecord(CsvRecord& r) {
    r.count = 0;
    r.storage.clear();
    r.too_long = r.invalid_text = r.unterminated_quote = r.input_failed = r.fields_cut = false;
    r.line = line_;
    bytes_ = 0;
}

// Called once the record's last byte is taken: at its line end, or where
// the input (or the header's limit) ended it.
bool CsvReader::EndRecord(CsvRecord& r, bool ended_by_line) {
    r.unterminated_quote = grammar_.in_quotes();
    if (!ended_by_line) grammar_.EndInput();
    EndField(r, bytes_);
    const std::size_t stored = r.count;
    r.bytes = bytes_;
    const bool blank = !r.too_long && stored == 1 && r.storage.empty() && !stored_[0].quoted;
    r.count = 0;
    const std::string_view text(r.storage.data(), r.storage.size());
    for (std::size_t i = 0, start = 0; i < stored; start = stored_[i++].end)
        AddField(r, text.substr(start, stored_[i].end - start), stored_[i].quoted, most_fields_, stored_[i].read_end);
    if (!blank && unusual_) r.invalid_text = MarkUncleanFields(r);
    unusual_ = false;
    return !blank;
}

void CsvReader::Take(CsvRecord& r, CsvAction action, char ch) {
    if (action == CsvAction::kFieldEnd) {
        EndField(r, bytes_ - 1);  // the separator was counted
    } else if (action == CsvAction::kText) {
        // Unquoted text takes its ordinary bytes in one go; a line end or
        // a quote inside quotes is taken alone.
        if (classes_[static_cast<unsigned char>(ch)] != kStop && grammar_.state() != CsvGrammar::State::kQuoted)
            AppendRun(r, ch);
        else
            Append(r, ch);
    }
}

bool CsvReader::ReadSlowly(CsvRecord& r, bool& ended_by_line) {
    StartRecord(r);
    bool any = false;  // bytes of this record seen
    bool after_line_end = false;
    ended_by_line = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            r.input_failed = failed_;
            r.end_line = line_ - after_line_end;
            break;
        }
        const char ch = buffer_[pos_++];
        after_line_end = ch == '\n' || ch == '\r';
        if (grammar_.BreaksLine(ch)) ++line_;
        const CsvAction action = grammar_.Step(ch);
        if (action == CsvAction::kSkip) continue;
        if (action == CsvAction::kRecordEnd) {
            ended_by_line = true;
            r.end_line = line_ - 1;
            break;
        }
        any = true;
        if (!Count(r, 1) && stop_at_limit_) {
            r.end_line = line_;
            break;
        }
        Take(r, action, ch);
    }
    return ended_by_line || any;
}

bool CsvReader::Next(CsvRecord& r) {
    if (r.fields.size() < kPreparedFields) r.fields.resize(kPreparedFields);
    for (;;) {
        if (quick_ && grammar_.at_record_start() && pos_ < end_) {
            const Fast fast = TryPlainLine(r);
            if (fast == Fast::kRecord) return true;
            if (fast == Fast::kBlank) continue;
        }
        bool ended_by_line = false;
        if (!ReadSlowly(r, ended_by_line)) return false;
        if (EndRecord(r, ended_by_line)) return true;
        if (!ended_by_line) return false;
    }
}

void CsvRecord::KeepOwnCopy() {
    std::vector<char> copy;
    for (std::size_t i = 0; i < count; ++i) copy.insert(copy.end(), fields[i].text.begin(), fields[i].text.end());
    storage = std::move(copy);
    for (std::size_t i = 0, at = 0; i < count; at += fields[i++].text.size())
        fields[i].text = std::string_view(storage.data() + at, fields[i].text.size());
}

ByteSource ViewSource(std::string_view bytes, int failure) {
    return [bytes, failure](char* buffer, std::size_t size) mutable -> long {
        if (bytes.empty() && failure != 0) {
            errno = failure;
            return -1;
        }
        const std::size_t n = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<long>(n);
    };
}

bool IsCleanText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) length = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4) length = 4, cp = b & 0x07;
        else return false;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min_for_length[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace varo
