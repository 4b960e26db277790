// Plan step 1, bytes in: the intake's reads, the bytes taken and the lines counted.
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

}  // namespace varo
