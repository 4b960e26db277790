#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv_reader.h"

namespace varo {

// The plan's bytes on their way in: those read and not yet worked on, the
// number of the line they start on, and how the input ended. Every reader
// of the plan takes its bytes from here.
class PlanIntake {
public:
    explicit PlanIntake(ByteSource source) : source_(std::move(source)) {}

    // Reads until more than `want` bytes are pending or the input has ended.
    void ReadUntil(std::size_t want);
    // Reads until the first line end outside quotes is pending, or more
    // than `most` bytes are, or the input has ended.
    void ReadFirstLine(std::size_t most);
    std::string_view pending() const { return std::string_view(pending_).substr(at_); }
    // The first `bytes` pending are worked on; `lines` physical lines among them.
    void Consume(std::size_t bytes, long lines);
    long line() const { return line_; }
    bool ended() const { return ended_; }
    int failure() const { return failure_; }  // errno of a failed read; 0 when the input ended well

    // What is pending, then the rest of the input, as a source: a failed
    // read fails again for every later reader, with its errno.
    ByteSource Rest();
    // A reader that took bytes from Rest() stopped between records: what
    // it holds unread comes back, with the number of its next line; after
    // a CR, the LF that completes it is dropped.
    void GiveBack(std::string_view unread, long line, bool after_cr);

private:
    long ReadSource(char* buffer, std::size_t size);
    void ReadMore();

    ByteSource source_;
    std::string pending_;
    std::vector<char> chunk_;
    std::size_t at_ = 0;
    long line_ = 1;
    bool ended_ = false;
    int failure_ = 0;
};

// Physical lines in the bytes, counted as the reader counts them: LF, CR
// and CRLF each end one.
long CountLines(std::string_view bytes);

// Where the last whole record of the bytes ends, just after its LF, by the
// reader's own rules for quotes (bytes must begin at a record's start); 0
// when no record in them is whole.
std::size_t LastRecordEnd(std::string_view bytes, char separator);

}  // namespace varo
