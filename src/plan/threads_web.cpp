// The runner's threads in a page: none, since a page opened from disk has
// no shared memory; the plan is read in order instead.
#include "plan/threads.h"

namespace varo {

// No stack is mapped and no thread held: there is nothing for Join to free.
bool RunnerThread::Start(void (*)(void*), void*) {
    stack_ = nullptr;
    handle_ = 0;
    return false;
}

void RunnerThread::Join() {}

}  // namespace varo
