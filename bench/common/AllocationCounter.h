// Counts heap allocations of the whole program by replacing the global operator new, so a
// benchmark can report allocations per operation. Include it in exactly one file of a program.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Bench {
inline std::atomic<int64_t> allocations{0};
inline thread_local int64_t threadAllocations = 0;
inline int64_t Allocations() { return allocations.load(std::memory_order_relaxed); }
// Those of the calling thread only, for programs whose helper threads (a loopback server) allocate.
inline int64_t ThreadAllocations() { return threadAllocations; }
}  // namespace Bench

// The replaced operators pair malloc with free; GCC sees the inlined free against a builtin new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

[[gnu::noinline]] void* operator new(std::size_t size) {
    Bench::allocations.fetch_add(1, std::memory_order_relaxed);
    ++Bench::threadAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
