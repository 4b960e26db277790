#pragma once

// Allocations that fail on demand, for tests that run out of memory at
// chosen points: the test program replaces operator new, the program
// under test is not changed.
namespace varo::testing {

// Counting starts again: the allocation numbered `first` (0 is the next;
// -1 for none) throws std::bad_alloc, and with `every_later` each one
// after it too.
void FailAllocations(long first, bool every_later);
// None fails from now; the count goes on.
void StopFailing();
// Allocations counted since FailAllocations.
long Allocations();

}  // namespace varo::testing
