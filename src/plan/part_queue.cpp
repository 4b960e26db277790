// Plan step 7, runners: the ring of parts between the feeder, the workers and the writer.
#include "plan/part_queue.h"

namespace varo {

PartQueue::PartQueue(std::size_t slots, std::size_t part_bytes, std::size_t out_bytes)
    : slots_(slots), done_(slots, false) {
    for (Part& part : slots_) {
        part.bytes.reserve(part_bytes);
        part.out.Reserve(out_bytes);
    }
}

Part* PartQueue::Room() {
    const MonitorHeld held(monitor_);
    while (!(queued_ < slots_.size() || closed_)) monitor_.Wait(kRoom);
    return closed_ ? nullptr : &slots_[Index(queued_)];
}

void PartQueue::Push() {
    {
        const MonitorHeld held(monitor_);
        done_[Index(queued_)] = false;
        ++queued_;
    }
    monitor_.WakeOne(kWork);
}

void PartQueue::EndFeeding() {
    {
        const MonitorHeld held(monitor_);
        feeding_ = false;
    }
    monitor_.WakeAll(kWork);
    monitor_.WakeOne(kOldestDone);
}

Part* PartQueue::TakeNext() {
    const MonitorHeld held(monitor_);
    while (!(taken_ < queued_ || !feeding_ || closed_)) monitor_.Wait(kWork);
    if (closed_ || taken_ == queued_) return nullptr;
    return &slots_[Index(taken_++)];
}

void PartQueue::Done(const Part& part) {
    bool oldest = false;
    {
        const MonitorHeld held(monitor_);
        const std::size_t i = static_cast<std::size_t>(&part - slots_.data());
        done_[i] = true;
        oldest = i == head_;
    }
    if (oldest) monitor_.WakeOne(kOldestDone);  // the writer waits for no other
}

Part* PartQueue::Oldest() {
    const MonitorHeld held(monitor_);
    while (!((queued_ > 0 && done_[head_]) || (queued_ == 0 && !feeding_) || closed_)) monitor_.Wait(kOldestDone);
    return closed_ || queued_ == 0 ? nullptr : &slots_[head_];
}

void PartQueue::Pop() {
    {
        const MonitorHeld held(monitor_);
        head_ = Index(1);
        --queued_;
        --taken_;
    }
    monitor_.WakeOne(kRoom);
}

void PartQueue::Close() {
    {
        const MonitorHeld held(monitor_);
        closed_ = true;
    }
    monitor_.WakeAll(kRoom);
    monitor_.WakeAll(kWork);
    monitor_.WakeAll(kOldestDone);
}

void PartQueue::FreeAllButQueued() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Part& part = slots_[Index(i)];
        part.out.Free();
        std::vector<std::string>().swap(part.diagnostics);
        if (i >= queued_) std::string().swap(part.bytes);
    }
}

}  // namespace varo
