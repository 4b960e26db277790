// operator new replaced for tests: failing at a chosen allocation or past a limit, and counting live bytes.
#include "failing_new.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace varo::testing {
namespace {

std::atomic<long> g_count{0};
std::atomic<long> g_first_failing{-1};
std::atomic<bool> g_every_later{false};
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_most{0};

// Each block starts with its size, so that a delete knows what it frees.
constexpr std::size_t kHeader = alignof(std::max_align_t);

bool OverTheLimit(std::size_t size) {
    const std::size_t most = g_most.load(std::memory_order_relaxed);
    if (most == 0) return false;
    std::size_t live = g_live.load(std::memory_order_relaxed);
    do {
        if (live + size > most) return true;
    } while (!g_live.compare_exchange_weak(live, live + size, std::memory_order_relaxed));
    return false;
}

void Count(std::size_t size, bool counted) {
    const std::size_t live = counted ? g_live.load(std::memory_order_relaxed)
                                     : g_live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void* Allocate(std::size_t size) {
    const long n = g_count.fetch_add(1, std::memory_order_relaxed);
    const long first = g_first_failing.load(std::memory_order_relaxed);
    if (first >= 0 && (n == first || (n > first && g_every_later.load(std::memory_order_relaxed))))
        throw std::bad_alloc();
    // Past a limit, the block is counted before it is had, so that threads
    // allocating at once cannot pass the limit together.
    const bool limited = g_most.load(std::memory_order_relaxed) != 0;
    if (limited && OverTheLimit(size)) throw std::bad_alloc();
    void* const block = std::malloc(size + kHeader);
    if (block == nullptr) {
        if (limited) g_live.fetch_sub(size, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    std::memcpy(block, &size, sizeof size);
    Count(size, limited);
    return static_cast<char*>(block) + kHeader;
}

void Free(void* p) {
    if (p == nullptr) return;
    char* const block = static_cast<char*>(p) - kHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    g_live.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

// A block aligned further: room for the alignment, and where the block
// itself starts kept just before the pointer handed out.
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    const auto alignment = static_cast<std::size_t>(align);
    char* const block = static_cast<char*>(Allocate(size + alignment + sizeof(void*)));
    const auto at = (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + alignment - 1) & ~(alignment - 1);
    char* const aligned = reinterpret_cast<char*>(at);
    std::memcpy(aligned - sizeof(void*), &block, sizeof block);
    return aligned;
}

void FreeAligned(void* p) {
    if (p == nullptr) return;
    void* block;
    std::memcpy(&block, static_cast<char*>(p) - sizeof(void*), sizeof block);
    Free(block);
}

}  // namespace

void FailAllocations(long first, bool every_later) {
    g_first_failing = -1;
    g_every_later = every_later;
    g_count = 0;
    g_first_failing = first;
}

void StopFailing() { g_first_failing = -1; }

long Allocations() { return g_count.load(); }

std::size_t LiveBytes() { return g_live.load(); }

std::size_t TakePeakBytes() { return g_peak.exchange(g_live.load()); }

void LimitLiveBytes(std::size_t most) { g_most = most; }

}  // namespace varo::testing

void* operator new(std::size_t size) { return varo::testing::Allocate(size); }
void* operator new[](std::size_t size) { return varo::testing::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return varo::testing::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { varo::testing::Free(p); }
void operator delete[](void* p) noexcept { varo::testing::Free(p); }
void operator delete(void* p, std::size_t) noexcept { varo::testing::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { varo::testing::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { varo::testing::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { varo::testing::Free(p); }
void* operator new(std::size_t size, std::align_val_t align) { return varo::testing::AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return varo::testing::AllocateAligned(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { varo::testing::FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { varo::testing::FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { varo::testing::FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { varo::testing::FreeAligned(p); }
