// Plan step 7, runners: the parts runner's threads, each with a small stack of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varo {

// A lock and kConditions conditions to wait on under it, for the ring of
// parts. Each platform's own, where its own is the quickest: on Windows a
// slim lock and condition variables, which wait on an address and not on a
// kernel object (wine serves every wait on those in a process of its own).
class RunnerMonitor {
public:
    static constexpr std::size_t kConditions = 3;

    RunnerMonitor();
    ~RunnerMonitor();
    RunnerMonitor(const RunnerMonitor&) = delete;
    RunnerMonitor& operator=(const RunnerMonitor&) = delete;

    void Lock();
    void Unlock();
    // With the lock held: lets it go until the condition is woken (or at
    // times without cause), and holds it again.
    void Wait(std::size_t condition);
    void WakeOne(std::size_t condition);
    void WakeAll(std::size_t condition);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The monitor held for as long as it lives.
class MonitorHeld {
public:
    explicit MonitorHeld(RunnerMonitor& monitor) : monitor_(monitor) { monitor_.Lock(); }
    ~MonitorHeld() { monitor_.Unlock(); }
    MonitorHeld(const MonitorHeld&) = delete;
    MonitorHeld& operator=(const MonitorHeld&) = delete;

private:
    RunnerMonitor& monitor_;
};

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

    // Whether this platform starts threads at all: a page opened from disk
    // cannot, and its plans are read in order with nothing made for parts.
    static bool Available();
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
