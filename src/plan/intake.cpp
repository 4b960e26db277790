#include "plan/intake.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varo {
namespace {

constexpr std::size_t kReadBytes = 128 * 1024;

}  // namespace

long PlanIntake::ReadSource(char* buffer, std::size_t size) {
    if (ended_) {
        if (failure_ == 0) return 0;
        errno = failure_;
        return -1;
    }
    const long n = source_(buffer, size);
    if (n <= 0) {
        ended_ = true;
        failure_ = n < 0 ? (errno != 0 ? errno : EIO) : 0;
        if (n < 0) errno = failure_;
    }
    return n;
}

// Read into a buffer of its own, then appended: a source that gives a few
// bytes a read (a pipe, a terminal) costs those bytes, not a refill.
void PlanIntake::ReadMore() {
    if (at_ > 0 && at_ >= pending_.size() / 2) {
        pending_.erase(0, at_);
        at_ = 0;
    }
    if (chunk_.empty()) chunk_.resize(kReadBytes);
    // Room for all a read may bring is made before it: a byte read is
    // never dropped for want of memory.
    const std::size_t room = pending_.size() + chunk_.size();
    if (pending_.capacity() < room) pending_.reserve(std::max(room, 2 * pending_.capacity()));
    const long n = ReadSource(chunk_.data(), chunk_.size());
    if (n > 0) pending_.append(chunk_.data(), static_cast<std::size_t>(n));
}

void PlanIntake::ReadUntil(std::size_t want) {
    while (!ended_ && pending().size() <= want) ReadMore();
}

void PlanIntake::ReadFirstLine(std::size_t most) {
    // Each byte looked at once, however little each read brings. Quotes
    // matter only as the line's own: a quoted line end is looked past;
    // blank lines before it are skipped.
    std::size_t looked = 0;
    bool text = false, quoted = false;
    while (pending().size() <= most) {
        const std::string_view bytes = pending();
        for (; looked < bytes.size(); ++looked) {
            const char c = bytes[looked];
            const bool line_end = c == '\n' || c == '\r';
            if (line_end && text && !quoted) return;
            if (c == '"') quoted = !quoted;
            text = text || !line_end;
        }
        if (ended_) return;
        ReadMore();
    }
}

void PlanIntake::Consume(std::size_t bytes, long lines) {
    at_ += bytes;
    line_ += lines;
    if (at_ == pending_.size()) {
        pending_.clear();
        at_ = 0;
    }
}

ByteSource PlanIntake::Rest() {
    return [this](char* buffer, std::size_t size) -> long {
        const std::string_view bytes = pending();
        if (bytes.empty()) return ReadSource(buffer, size);
        const std::size_t n = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        at_ += n;
        if (at_ == pending_.size()) {
            pending_.clear();
            at_ = 0;
        }
        return static_cast<long>(n);
    };
}

void PlanIntake::GiveBack(std::string_view unread, long line, bool after_cr) {
    pending_.insert(at_, unread);
    line_ = line;
    if (!after_cr) return;
    ReadUntil(0);
    if (!pending().empty() && pending().front() == '\n') Consume(1, 0);
}

long CountLines(std::string_view bytes) {
    long lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) return lines;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ++lines;
    return lines;
}

std::size_t LastRecordEnd(std::string_view bytes, char separator) {
    if (std::memchr(bytes.data(), '"', bytes.size()) == nullptr) {
        const std::size_t newline = bytes.rfind('\n');
        return newline == std::string_view::npos ? 0 : newline + 1;
    }
    // A quote opens quoting only at a field's start; inside, a doubled
    // quote is text and a single one closes it, after which the rest of the
    // field is plain text.
    enum { kFieldStart, kPlain, kQuoted, kQuoteInQuoted } state = kFieldStart;
    std::size_t end = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        switch (state) {
            case kQuoted:
                if (c == '"') state = kQuoteInQuoted;
                continue;
            case kQuoteInQuoted:
                state = c == '"' ? kQuoted : kPlain;
                break;
            case kFieldStart:
                if (c == '"') {
                    state = kQuoted;
                    continue;
                }
                if (c != ' ') state = kPlain;
                break;
            case kPlain: break;
        }
        if (c == separator) {
            state = kFieldStart;
        } else if (c == '\n' || c == '\r') {
            state = kFieldStart;
            if (c == '\n') end = i + 1;
        }
    }
    return end;
}

}  // namespace varo
