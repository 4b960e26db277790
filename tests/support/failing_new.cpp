// operator new replaced for tests, to fail at a chosen allocation.
#include "failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace varo::testing {
namespace {

std::atomic<long> g_count{0};
std::atomic<long> g_first_failing{-1};
std::atomic<bool> g_every_later{false};

void* Allocate(std::size_t size) {
    const long n = g_count.fetch_add(1, std::memory_order_relaxed);
    const long first = g_first_failing.load(std::memory_order_relaxed);
    if (first >= 0 && (n == first || (n > first && g_every_later.load(std::memory_order_relaxed))))
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
