// A page opened from disk has no shared memory and so no threads: one core.
#include "plan/cores.h"

namespace varo {

unsigned UsableCores() { return 1; }

}  // namespace varo
