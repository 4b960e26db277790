// Plan step 3, records: the plan's CSV reader, records from a byte source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv_grammar.h"
#include "plan/vocabulary.h"

namespace varo {

struct CsvField {
    std::string_view text;
    bool quoted = false;  // only a quoted field can hold what must be quoted again
    bool clean = true;    // well-formed UTF-8 without control bytes
    std::uint32_t end = 0;  // where its bytes as read end in the record's, its separator not counted
};

// One record; its fields stay valid until the reader's next call.
struct CsvRecord {
    std::vector<CsvField> fields;       // the first `count` are this record's
    std::size_t count = 0;
    long line = 0;                      // physical line the record starts on
    long end_line = 0;                  // and the one it ends on
    std::size_t bytes = 0;              // as read, quotes and separators too, its line end not
    bool too_long = false;              // over kMaxLineBytes: only the fields before the limit kept
    bool invalid_text = false;          // a field not UTF-8, or with control bytes
    bool unterminated_quote = false;    // the input ended inside a quoted field
    bool input_failed = false;          // reading failed before the record's end: it is cut off
    bool fields_cut = false;            // more fields than its reader keeps: only the first kept
    // The text of fields that had to be unquoted or joined, one after
    // another; a vector, whose bytes stay where they are when the record moves.
    std::vector<char> storage;

    std::string_view Field(std::size_t i) const { return i < count ? fields[i].text : std::string_view(); }
    // The bytes field i took as read, quotes and blanks and all, with the
    // separator before it: a column added or left out takes its separator.
    std::size_t BytesOf(std::size_t i) const { return i < count ? fields[i].end - (i == 0 ? 0 : fields[i - 1].end) : 0; }
    bool Clean(std::size_t i) const { return i >= count || fields[i].clean; }
    // Copies every field into the record's own storage, so that it outlives
    // the reader's next call.
    void KeepOwnCopy();
};

// A streaming reader of separated records, in the grammar of csv_grammar.h:
// quoted fields with separators, doubled quotes and line breaks inside,
// CRLF or LF or CR line ends, blank lines skipped. The text of a field is
// kept byte for byte, but for the spaces around an unquoted field. Memory
// stays bounded by kMaxLineBytes whatever the input.
class CsvReader {
public:
    // A reader of a whole input, in any encoding AsUtf8 reads.
    explicit CsvReader(ByteSource source, char separator = ',');
    // A reader of UTF-8 from the given line on: a part of an input, or the
    // rest of one whose start is read.
    CsvReader(ByteSource source, long first_line, char separator = ',');
    // The next record; false at the end of the input, or when it failed
    // before any byte of a record.
    bool Next(CsvRecord& record);
    bool failed() const { return failed_; }
    int failure() const { return failure_; }  // errno of the failed read
    // A record over the limit ends there, its rest not read: for a header,
    // which may never end.
    void StopAtLimit() { stop_at_limit_ = true; }
    // Every record stepped through the grammar byte by byte, as the quick
    // path is tested against.
    void GrammarOnly() { quick_ = false; }
    long line() const { return line_; }
    // A record of more fields keeps the first `most` and is marked
    // fields_cut, so that a reader's memory stays within what it was given.
    void KeepFields(std::size_t most) { most_fields_ = most; }
    // Reads its source again from a new start, keeping its memory: the
    // next record is the source's first, on the given line.
    void Restart(long first_line);

private:
    enum class Fast { kRecord, kBlank, kNo };

    // A whole line already in the buffer, split in place: unquoted fields,
    // and quoted ones with no quote or line break inside.
    Fast TryPlainLine(CsvRecord& r);
    const char* QuotedFieldEnd(const char* from, const char* end, bool& unusual) const;
    // The record byte by byte, across refills; false when the input ended
    // before any byte of it.
    bool ReadSlowly(CsvRecord& r, bool& ended_by_line);
    bool Fill();

    // What the grammar made of the record's next byte.
    void Take(CsvRecord& r, CsvAction action, char ch);

    // Appends ch and, for unquoted text, the ordinary bytes after it.
    void Append(CsvRecord& r, char ch);
    void AppendRun(CsvRecord& r, char ch);
    // Counts bytes of the record; false once it is over the limit.
    bool Count(CsvRecord& r, std::size_t bytes);
    // The field being read ends, its bytes as read before `read_end`.
    void EndField(CsvRecord& r, std::size_t read_end);
    void StartRecord(CsvRecord& r);
    bool EndRecord(CsvRecord& r, bool ended_by_line);  // false when the record was blank

    ByteSource source_;
    std::array<unsigned char, 256> classes_;  // the byte classes for this separator
    char separator_;
    CsvGrammar grammar_;
    static constexpr std::size_t kBufferBytes = 1 << 16;
    // Seven bytes more than are ever read, so a line's last bytes load as one word.
    std::vector<char> buffer_ = std::vector<char>(kBufferBytes + 7);
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false, failed_ = false, stop_at_limit_ = false, quick_ = true;
    int failure_ = 0;
    long line_ = 1;
    // The fields the slow path stored: where each ends in the record's storage.
    struct StoredField {
        std::size_t end;  // of its text in the record's storage
        std::size_t read_end;  // of its bytes as read
        bool quoted;
    };
    std::vector<StoredField> stored_;
    std::size_t most_fields_ = static_cast<std::size_t>(-1);
    std::size_t bytes_ = 0;            // bytes of the current record so far, line end not counted
    bool unusual_ = false;             // the record has a byte outside printable ASCII
};

// Bytes held elsewhere, for as long as the source is read, as a source;
// after them a read fails with errno `failure` where it is not 0.
ByteSource ViewSource(std::string_view bytes, int failure = 0);

// Well-formed UTF-8 with no control bytes but tab and line ends.
bool IsCleanText(std::string_view text);

}  // namespace varo
