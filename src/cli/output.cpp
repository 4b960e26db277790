#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varo {

bool CheckedOutput::Write(std::string_view bytes) {
    while (!bytes.empty() && failure_ == 0) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n == 0) failure_ = EIO;
        else if (errno != EINTR) failure_ = errno;
    }
    return failure_ == 0;
}

bool CheckedOutput::Close() {
    if (close(fd_) != 0 && failure_ == 0 && errno != EINTR) failure_ = errno;
    return failure_ == 0;
}

std::string CheckedOutput::Message() const {
    return "varo: standard output: " + std::string(std::strerror(failure_));
}

}  // namespace varo
