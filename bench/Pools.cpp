// Object pools: a get/set cycle on the framework pool (hooks and marks) and on the silent
// package pool, with 64 objects out at once. Reports heap allocations per operation after the
// warm-up round (none expected: reuse only moves a reference through the idle ring).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/ObjectPool.h"
#include "engine/pool/Pool.h"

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
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        round();
        ops += Out * 2;
    }
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}

BENCHMARK(GetSetCycle<Corvane::SimpleObjectPool<Entity>>)->Name("FrameworkPoolGetSet");
BENCHMARK(GetSetCycle<Engine::SilentPool<Entity, PackageTag>>)->Name("PackagePoolGetSet");

}  // namespace
