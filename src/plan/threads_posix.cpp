// Plan step 7, runners: the threads on POSIX systems, pthreads on stacks of their own.
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "plan/threads.h"

namespace varo {
namespace {

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

void* RunThread(void* thread) {
    static_cast<const RunnerThread*>(thread)->Run();
    return nullptr;
}

std::size_t GuardBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

bool RunnerThread::Available() { return true; }

// The stack is mapped here and unmapped at the join: a stack the system
// made would be kept for reuse after the thread ended, and hold address
// space the in-order reading after a failed run may need.
bool RunnerThread::Start(void (*body)(void*), void* argument) {
    if (started_) return false;
    body_ = body;
    argument_ = argument;
    const std::size_t guard = GuardBytes();
    void* const memory = mmap(nullptr, guard + kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    mprotect(memory, guard, PROT_NONE);  // an overflow faults rather than writes over memory
    stack_ = memory;
    pthread_attr_t attributes;
    pthread_t thread;
    started_ = pthread_attr_init(&attributes) == 0 &&
               pthread_attr_setstack(&attributes, static_cast<char*>(memory) + guard, kStackBytes) == 0 &&
               pthread_create(&thread, &attributes, RunThread, this) == 0;
    pthread_attr_destroy(&attributes);
    if (!started_) {
        munmap(stack_, guard + kStackBytes);
        stack_ = nullptr;
        return false;
    }
    std::memcpy(&handle_, &thread, sizeof thread);
    return true;
}

void RunnerThread::Join() {
    if (!started_) return;
    pthread_t thread;
    std::memcpy(&thread, &handle_, sizeof thread);
    pthread_join(thread, nullptr);
    munmap(stack_, GuardBytes() + kStackBytes);
    stack_ = nullptr;
    started_ = false;
}

}  // namespace varo
