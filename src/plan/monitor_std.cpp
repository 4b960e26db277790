// Plan step 7, runners: the ring's monitor where the standard library's lock and conditions are the system's own.
#include <condition_variable>
#include <mutex>

#include "plan/threads.h"

namespace varo {

struct RunnerMonitor::State {
    std::mutex mutex;
    std::condition_variable conditions[kConditions];
};

RunnerMonitor::RunnerMonitor() : state_(std::make_unique<State>()) {}
RunnerMonitor::~RunnerMonitor() = default;

void RunnerMonitor::Lock() { state_->mutex.lock(); }
void RunnerMonitor::Unlock() { state_->mutex.unlock(); }

void RunnerMonitor::Wait(std::size_t condition) {
    std::unique_lock lock(state_->mutex, std::adopt_lock);
    state_->conditions[condition].wait(lock);
    lock.release();  // still held, by the caller
}

void RunnerMonitor::WakeOne(std::size_t condition) { state_->conditions[condition].notify_one(); }
void RunnerMonitor::WakeAll(std::size_t condition) { state_->conditions[condition].notify_all(); }

}  // namespace varo
