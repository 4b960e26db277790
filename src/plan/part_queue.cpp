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
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queued_ < slots_.size() || closed_; });
    return closed_ ? nullptr : &slots_[Index(queued_)];
}

void PartQueue::Push() {
    {
        const std::lock_guard lock(mutex_);
        done_[Index(queued_)] = false;
        ++queued_;
    }
    work_.notify_one();
}

void PartQueue::EndFeeding() {
    {
        const std::lock_guard lock(mutex_);
        feeding_ = false;
    }
    work_.notify_all();
    oldest_done_.notify_one();
}

Part* PartQueue::TakeNext() {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [this] { return taken_ < queued_ || !feeding_ || closed_; });
    if (closed_ || taken_ == queued_) return nullptr;
    return &slots_[Index(taken_++)];
}

void PartQueue::Done(const Part& part) {
    bool oldest = false;
    {
        const std::lock_guard lock(mutex_);
        const std::size_t i = static_cast<std::size_t>(&part - slots_.data());
        done_[i] = true;
        oldest = i == head_;
    }
    if (oldest) oldest_done_.notify_one();  // the writer waits for no other
}

Part* PartQueue::Oldest() {
    std::unique_lock lock(mutex_);
    oldest_done_.wait(lock, [this] { return (queued_ > 0 && done_[head_]) || (queued_ == 0 && !feeding_) || closed_; });
    return closed_ || queued_ == 0 ? nullptr : &slots_[head_];
}

void PartQueue::Pop() {
    {
        const std::lock_guard lock(mutex_);
        head_ = Index(1);
        --queued_;
        --taken_;
    }
    room_.notify_one();
}

void PartQueue::Close() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    room_.notify_all();
    work_.notify_all();
    oldest_done_.notify_all();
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
