// Plan step 7, runners: how many cores there are to work on.
#pragma once

namespace varo {

// The cores this process may run on (on Linux, taskset and cpusets
// count); at least 1. One file a platform defines it.
unsigned UsableCores();

}  // namespace varo
