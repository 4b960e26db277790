// Plan step 7, runners: the ring of parts between the feeder, the workers and the writer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plan/row_text.h"
#include "plan/threads.h"

namespace varo {

// What threads write row by row is kept this far apart, so that no two
// share a cache line (each write would take the line from the other core).
inline constexpr std::size_t kCacheLineBytes = 64;

// A part: whole records cut from the plan, and what a worker made of them.
struct alignas(kCacheLineBytes) Part {
    std::string bytes;
    long first_line = 0;
    // The worker's, read by the writer once the part is done.
    RowText out;
    std::vector<std::string> diagnostics;
    bool refused = false;
    long last_line = 0;
    // The records worked out; fewer than the part has when its output
    // reached its bound, and the writer reads the rest in order.
    long records = 0;
    bool whole = true;
    bool out_of_memory = false;
};

// A fixed ring of parts, in input order, made before any thread starts:
// the feeder fills a free slot and queues it, the workers take the queued
// parts in order, the writer waits for the oldest to be done and frees its
// slot. Every wait ends when the queue closes.
class PartQueue {
public:
    // Each slot with room made for a part of part_bytes and an output of
    // out_bytes, so that filling one never allocates.
    PartQueue(std::size_t slots, std::size_t part_bytes, std::size_t out_bytes);

    // The feeder's. A free slot, waiting for one; nullptr once closed.
    // The same slot comes back until it is pushed.
    Part* Room();
    // The slot Room gave is queued; even once closed, so that what it
    // holds is not lost.
    void Push();
    // No part comes after those pushed.
    void EndFeeding();

    // A worker's. The oldest part no worker took, waiting for one;
    // nullptr once closed, or once feeding ended and every part is taken.
    Part* TakeNext();
    void Done(const Part& part);

    // The writer's. The oldest part once it is done, waiting for it;
    // nullptr once closed, or once feeding ended and every part is written.
    Part* Oldest();
    // The oldest part is written: its slot is free.
    void Pop();

    void Close();

    // Once every thread is joined: the parts queued and not written, the
    // oldest first.
    std::size_t queued() const { return queued_; }
    Part& queued_part(std::size_t i) { return slots_[Index(i)]; }
    // Once every thread is joined: the memory of every output, and of the
    // slots not queued, goes back.
    void FreeAllButQueued();

private:
    std::size_t Index(std::size_t from_head) const { return (head_ + from_head) % slots_.size(); }

    // Each waiter its own condition: the feeder for room, workers for a
    // part to take, the writer for the oldest part to be done.
    enum Condition : std::size_t { kRoom, kWork, kOldestDone };
    static_assert(kOldestDone < RunnerMonitor::kConditions);
    RunnerMonitor monitor_;
    std::vector<Part> slots_;
    std::vector<bool> done_;
    std::size_t head_ = 0;    // the oldest queued part
    std::size_t queued_ = 0;  // parts queued and not written, from head_
    std::size_t taken_ = 0;   // of those, taken by a worker
    bool feeding_ = true;
    bool closed_ = false;
};

}  // namespace varo
