// Standard output and error, every write checked.
#include "cli/output.h"

#include <algorithm>
#include <cstring>

#include "cli/platform.h"

namespace varo {

std::size_t WholeCharacters(std::string_view text) {
    // A character's first byte is at most three bytes before the end.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (byte < 0x80) return text.size();
        if (byte < 0xC0) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

CheckedOutput::CheckedOutput(int fd) : fd_(fd), whole_characters_(platform::WritesWholeCharacters(fd)) {}

bool CheckedOutput::Send(std::string_view bytes) {
    if (failure_ == 0) failure_ = platform::WriteAll(fd_, bytes);
    return failure_ == 0;
}

bool CheckedOutput::Write(std::string_view bytes) {
    if (!whole_characters_) return Send(bytes);
    held_ += bytes;
    const std::size_t whole = WholeCharacters(held_);
    const bool sent = Send(std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
    return sent;
}

bool CheckedOutput::Close() {
    // What is still held is not UTF-8; it is written as it is.
    if (!held_.empty()) Send(held_);
    held_.clear();
    const int failure = platform::CloseOutput(fd_);
    if (failure_ == 0) failure_ = failure;
    return failure_ == 0;
}

std::string CheckedOutput::Message() const {
    return "varo: standard output: " + std::string(std::strerror(failure_));
}

void SayOnStandardError(std::string_view line) {
    std::string text(line);
    text += platform::kErrorLineEnd;
    platform::WriteAll(platform::kStandardError, text);
}

}  // namespace varo
