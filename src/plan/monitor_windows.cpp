// Plan step 7, runners: the ring's monitor on Windows, a slim lock and condition variables.
#include <windows.h>

#include "plan/threads.h"

namespace varo {

struct RunnerMonitor::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE conditions[kConditions] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT,
                                                  CONDITION_VARIABLE_INIT};
};

RunnerMonitor::RunnerMonitor() : state_(std::make_unique<State>()) {}
RunnerMonitor::~RunnerMonitor() = default;

void RunnerMonitor::Lock() { AcquireSRWLockExclusive(&state_->lock); }
void RunnerMonitor::Unlock() { ReleaseSRWLockExclusive(&state_->lock); }

void RunnerMonitor::Wait(std::size_t condition) {
    SleepConditionVariableSRW(&state_->conditions[condition], &state_->lock, INFINITE, 0);
}

void RunnerMonitor::WakeOne(std::size_t condition) { WakeConditionVariable(&state_->conditions[condition]); }
void RunnerMonitor::WakeAll(std::size_t condition) { WakeAllConditionVariable(&state_->conditions[condition]); }

}  // namespace varo
