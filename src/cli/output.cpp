#include "cli/output.h"

#include <cstring>

#include "cli/platform.h"

namespace varo {

bool CheckedOutput::Write(std::string_view bytes) {
    if (failure_ == 0) failure_ = platform::WriteAll(fd_, bytes);
    return failure_ == 0;
}

bool CheckedOutput::Close() {
    const int failure = platform::CloseOutput(fd_);
    if (failure_ == 0) failure_ = failure;
    return failure_ == 0;
}

std::string CheckedOutput::Message() const {
    return "varo: standard output: " + std::string(std::strerror(failure_));
}

void SayOnStandardError(std::string_view line) {
    std::string text(line);
    text += '\n';
    platform::WriteAll(platform::kStandardError, text);
}

}  // namespace varo
