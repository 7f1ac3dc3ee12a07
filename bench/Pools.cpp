// Object pools: a get/set cycle on the framework pool (hooks and marks) and on the silent
// package pool, with 64 objects out at once. Reports heap allocations per operation after the
// warm-up round (none expected: reuse only moves a reference through the idle ring).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/pool/Pool.h"

static std::atomic<int64_t> allocations{0};

// Kept out of line: inlined into one call site, g++ mistakes the malloc/free pair for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct PackageTag;

struct Entity : Engine::Poolable, Corvane::IPoolObject, Engine::PoolObject<PackageTag> {
    bool isValid = false;
    int uses = 0;
    bool valid() const override { return isValid; }
    void valid(bool v) override { isValid = v; }
    void OnGet() override { ++uses; }
    void OnSet() override {}
};

constexpr int Out = 64;

template <class PoolT>
void GetSetCycle(benchmark::State& state) {
    PoolT pool;
    std::vector<std::shared_ptr<Entity>> out;
    out.reserve(Out);
    auto round = [&] {
        for (int i = 0; i < Out; ++i) out.push_back(pool.Get());
        for (auto& e : out) pool.Set(std::move(e));
        out.clear();
    };
    round();  // warm-up: creates the objects and grows the idle ring
    const int64_t before = allocations.load();
    int64_t ops = 0;
    for (auto _ : state) {
        round();
        ops += Out * 2;
    }
    state.counters["allocs/op"] = double(allocations.load() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}

BENCHMARK(GetSetCycle<Corvane::SimpleObjectPool<Entity>>)->Name("FrameworkPoolGetSet");
BENCHMARK(GetSetCycle<Engine::SilentPool<Entity, PackageTag>>)->Name("PackagePoolGetSet");

}  // namespace
