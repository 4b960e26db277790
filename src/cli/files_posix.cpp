// The file calls, arguments and environment of the command line on POSIX,
// which emscripten gives the browser's build as well.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/platform.h"

namespace varo::platform {

int StandardOutputProblem() {
    // A closed standard output would be taken by the next file opened.
    return fcntl(kStandardOutput, F_GETFD) < 0 ? errno : 0;
}

bool SameFile(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

std::string OpenFailure(const std::string&, int error) { return std::strerror(error); }

void CloseFile(int fd) { close(fd); }

long ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buffer, size);
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking input (left so by the parent): wait until it has bytes.
            pollfd in{fd, POLLIN, 0};
            if (poll(&in, 1, -1) < 0 && errno != EINTR) return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

int WriteAll(int fd, std::string_view bytes) {
    // A pipe holds 64 KiB: a write of that much fills it and wakes the reader
    // at once, where a larger one sleeps part done (measured: a plan into a
    // pipe went from about 2.0 to 1.5 times cat's time).
    constexpr std::size_t kMostAtOnce = 64 * 1024;
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), std::min(bytes.size(), kMostAtOnce));
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            return EIO;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd out{fd, POLLOUT, 0};
            if (poll(&out, 1, -1) < 0 && errno != EINTR) return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

bool WritesWholeCharacters(int) { return false; }

bool ShownAsWritten(int fd) { return isatty(fd) == 1; }

const std::string_view kErrorLineEnd = "\n";

// The locale's bytes, UTF-8 where varo draws in Unicode.
std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return value;
}

int CloseOutput(int fd) { return close(fd) != 0 && errno != EINTR ? errno : 0; }

}  // namespace varo::platform
