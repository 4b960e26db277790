// Plan step 7, runners: one core in a page, which opened from disk has no shared memory and so no threads.
#include "plan/cores.h"

namespace varo {

unsigned UsableCores() { return 1; }

}  // namespace varo
