// A print started on a screen for the print command's tests, and the
// moment its `ended` call came.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cli/printing.h"

namespace varo::testing {

// How long a test waits for a print's answer: a busy two-core machine takes
// seconds for what an idle one does at once.
inline constexpr std::chrono::milliseconds kPatience{30000};
// "At once": sooner than what a print that waited for something it should
// not would take (its time limit, a child the tests leave for 15 s), and
// generous enough for a busy machine.
inline constexpr std::chrono::milliseconds kAtOnce{10000};
// A print's time limit where the test sets none: past kAtOnce, within
// kPatience, so that a print that hangs is answered "stopped" in time.
inline constexpr std::chrono::milliseconds kTestTimeLimit{20000};

struct Print {
    using Clock = std::chrono::steady_clock;
    using milliseconds = std::chrono::milliseconds;

    explicit Print(const std::string& command, milliseconds limit = kTestTimeLimit) {
        screen.WriteCells(1, 1, "settings", 0x07);
        job = StartPrint(screen, PrintSettings{command, true, limit}, [this] {
            const std::lock_guard lock(mutex);
            ended_at = Clock::now();
            changed.notify_all();
        });
    }
    // The answer once `ended` has come, within the limit; "" when it did
    // not. One known at once (nothing was started) has no `ended`.
    std::string AnswerWithin(milliseconds limit) {
        if (std::optional<std::string> known = job->Outcome()) return *known;
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, limit, [this] { return ended_at.has_value(); })) return "";
        lock.unlock();
        return job->Outcome().value_or("ended, but no answer");
    }
    milliseconds Took() const { return std::chrono::duration_cast<milliseconds>(*ended_at - started); }

    Screen screen;
    const Clock::time_point started = Clock::now();
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Clock::time_point> ended_at;
    std::unique_ptr<PrintJob> job;
};

}  // namespace varo::testing
