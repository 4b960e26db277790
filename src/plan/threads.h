// Plan step 7, runners: the parts runner's threads, each with a small stack of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varo {

// A thread that runs one function and is joined by its owner. Its stack
// is small (the runner's threads need little), so that threads that could
// not have their memory, or that ended and are kept by the system for
// reuse, leave room for the in-order reading that takes over. One file a
// platform defines it.
class RunnerThread {
public:
    RunnerThread() = default;
    RunnerThread(const RunnerThread&) = delete;
    RunnerThread& operator=(const RunnerThread&) = delete;
    ~RunnerThread() { Join(); }

    // Runs body(argument) on a new thread; false when none could be had
    // (a process limit, no memory). Nothing is allocated on the heap.
    bool Start(void (*body)(void*), void* argument);
    // Waits for the thread to end; nothing when none was started.
    void Join();
    bool started() const { return started_; }

    // What the new thread runs: the body with its argument.
    void Run() const { body_(argument_); }

    // As the build sets it: 256 KiB, more under ThreadSanitizer.
    static constexpr std::size_t kStackBytes = std::size_t{VARO_RUNNER_STACK_KIB} * 1024;

private:
    // Kept here for the new thread to read: the thread must not move.
    void (*body_)(void*) = nullptr;
    void* argument_ = nullptr;
    std::uintptr_t handle_ = 0;
    void* stack_ = nullptr;  // where the platform maps the stack itself
    bool started_ = false;
};

}  // namespace varo
