#pragma once

#include <string>
#include <string_view>

namespace varo {

// Standard output with every write checked: the first failure is kept,
// and nothing more is written after it.
class CheckedOutput {
public:
    explicit CheckedOutput(int fd) : fd_(fd) {}
    bool Write(std::string_view bytes);
    // Closes the output, which reports what a delayed write could not do.
    bool Close();
    // "varo: standard output: No space left on device"
    std::string Message() const;

private:
    int fd_;
    int failure_ = 0;
};

// One line on standard error, with its line end, in one write: waited
// for where the descriptor is not ready (stderr may share a non-blocking
// pipe with stdout), so no diagnostic is lost.
void SayOnStandardError(std::string_view line);

}  // namespace varo
