// Plan step 7, runners: the threads on Windows, the C runtime's with the stack reserved at the size asked.
#include <windows.h>
#include <process.h>

#include "plan/threads.h"

namespace varo {
namespace {

unsigned __stdcall RunThread(void* thread) {
    static_cast<const RunnerThread*>(thread)->Run();
    return 0;
}

}  // namespace

bool RunnerThread::Available() { return true; }

bool RunnerThread::Start(void (*body)(void*), void* argument) {
    if (started_) return false;
    body_ = body;
    argument_ = argument;
    handle_ = _beginthreadex(nullptr, kStackBytes, RunThread, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    started_ = handle_ != 0;
    return started_;
}

void RunnerThread::Join() {
    if (!started_) return;
    const HANDLE thread = reinterpret_cast<HANDLE>(handle_);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    started_ = false;
}

}  // namespace varo
