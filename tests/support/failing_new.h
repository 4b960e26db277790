// Allocations that fail on demand, and the bytes they hold counted, for tests of a run's memory.
#pragma once

#include <cstddef>

// The test program replaces operator new; the program under test is not
// changed.
namespace varo::testing {

// Counting starts again: the allocation numbered `first` (0 is the next;
// -1 for none) throws std::bad_alloc, and with `every_later` each one
// after it too.
void FailAllocations(long first, bool every_later);
// None fails from now; the count goes on.
void StopFailing();
// Allocations counted since FailAllocations.
long Allocations();

// Bytes allocated and not yet freed, of every thread.
std::size_t LiveBytes();
// The most bytes live at once since the last call (or since the start).
std::size_t TakePeakBytes();
// An allocation that would take the live bytes past `most` throws
// std::bad_alloc, as memory running out does; 0 for no limit.
void LimitLiveBytes(std::size_t most);

}  // namespace varo::testing
