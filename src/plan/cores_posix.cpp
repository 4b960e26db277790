// Plan step 7, runners: the cores this process may run on, on POSIX systems.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "plan/cores.h"

namespace varo {

unsigned UsableCores() {
#ifdef CPU_COUNT
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace varo
