// What every platform's command runner keeps alike: the output kept, the
// time limit.
#include "cli/command.h"

#include <algorithm>

namespace varo::platform {

void KeptOutput::Take(std::string_view bytes) {
    kept_.append(bytes.substr(0, kMostKept - std::min(kMostKept, kept_.size())));
}

void KeptOutput::TakeWhatIsThere(const std::function<std::size_t(char*, std::size_t)>& read_now) {
    char buffer[1024];
    while (!Full()) {
        const std::size_t n = read_now(buffer, sizeof buffer);
        if (n == 0) return;
        Take(std::string_view(buffer, n));
    }
}

std::string KeptOutput::Text() const { return CommandText(kept_); }

std::chrono::milliseconds Deadline::Left() const {
    // A wait's own limit on every platform is a little under 25 days.
    constexpr std::chrono::milliseconds kLongest{1 << 30};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), kLongest);
}

}  // namespace varo::platform
