// Plan step 7, runners: the threads in a page, where none can start and the plan is read in order.
#include "plan/threads.h"

namespace varo {

bool RunnerThread::Available() { return false; }

bool RunnerThread::Start(void (*)(void*), void*) { return false; }

// Nothing was started; the platform's handle and stack stay empty.
void RunnerThread::Join() {
    handle_ = 0;
    stack_ = nullptr;
}

}  // namespace varo
