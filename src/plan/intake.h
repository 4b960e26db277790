// Plan step 1, bytes in: the intake, the plan's bytes read and not yet worked on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plan/vocabulary.h"
#include "plan/encoding.h"

namespace varo {

// The plan's bytes on their way in: those read and not yet worked on, the
// number of the line they start on, and how the input ended. Every reader
// of the plan takes its bytes from here.
class PlanIntake {
public:
    // The bytes as UTF-8, whatever a spreadsheet saved them in.
    explicit PlanIntake(ByteSource source) : source_(AsUtf8(std::move(source), &byte_order_mark_)) {}
    // Its source and Rest() hold on to it.
    PlanIntake(const PlanIntake&) = delete;
    PlanIntake& operator=(const PlanIntake&) = delete;

    // Reads until more than `want` bytes are pending or the input has ended.
    void ReadUntil(std::size_t want);
    std::string_view pending() const { return std::string_view(pending_).substr(at_); }
    // The first `bytes` pending are worked on; `lines` physical lines among them.
    void Consume(std::size_t bytes, long lines);
    long line() const { return line_; }
    bool ended() const { return ended_; }
    int failure() const { return failure_; }  // errno of a failed read; 0 when the input ended well
    // The input began with a byte-order mark (UTF-8 or UTF-16); known once
    // a byte has been read.
    bool byte_order_mark() const { return byte_order_mark_; }

    // What is pending, then the rest of the input, as a source: a failed
    // read fails again for every later reader, with its errno.
    ByteSource Rest();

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
    bool byte_order_mark_ = false;
};

}  // namespace varo
