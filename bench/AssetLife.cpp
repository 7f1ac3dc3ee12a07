// The size-budget policy's retain of a tracked bundle, alone and through the registry's fan-out
// listener, with heap allocations per retain (none once warmed up).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/Bundle.h"
#include "assets/LRULife.h"
#include "assets/MixedAssetLife.h"
#include "bench/common/AllocationCounter.h"

namespace {

using namespace LumoAsset;

constexpr int kBundles = 100;

// Complete raw bundles, all tracked by one policy whose budget holds them all.
struct Tracked {
    std::vector<std::shared_ptr<Bundle>> bundles;
    std::shared_ptr<LRULife> lru = std::make_shared<LRULife>(INT64_MAX);
    MixedAssetLife mixed;

    Tracked() {
        mixed.AddLife(lru);
        for (int i = 0; i < kBundles; ++i) {
            BundleData data;
            data.bundleName = "pkg/bundle_" + std::to_string(i);
            data.raw = true;
            data.length = 100000 + i;
            auto b = std::make_shared<Bundle>(BundleLoadArgs(data, false, nullptr));
            b->SetResult(nullptr);  // raw: complete without a platform bundle
            lru->OnAssetCreate(b->bundleName, b);
            bundles.push_back(std::move(b));
        }
    }
};

Tracked& Data() {
    static Tracked* t = new Tracked();
    return *t;
}

template <class Retain>
void Run(benchmark::State& state, Retain retain) {
    Tracked& t = Data();
    for (int i = 0; i < 1000; ++i) retain(t, t.bundles[size_t(i % kBundles)]);  // warm-up
    size_t i = 0;
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        retain(t, t.bundles[i]);
        if (++i == t.bundles.size()) i = 0;
    }
    state.counters["allocs/op"] =
        benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    if (t.lru->list().size() != size_t(kBundles)) state.SkipWithError("a bundle left the tracking");
}

void LRURetainTracked(benchmark::State& state) {
    Run(state, [](Tracked& t, const std::shared_ptr<Bundle>& b) { t.lru->OnAssetRetain(b, 2); });
}
BENCHMARK(LRURetainTracked);

void MixedLifeRetainTracked(benchmark::State& state) {
    Run(state, [](Tracked& t, const std::shared_ptr<Bundle>& b) { t.mixed.OnAssetRetain(b, 2); });
}
BENCHMARK(MixedLifeRetainTracked);

}  // namespace
