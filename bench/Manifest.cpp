// Package manifests of 10,000, 100,000 and 1,000,000 assets (packages of at most 50,000 assets,
// 10 assets per bundle): decode + merge, Prepare, and the lookups the registry makes per load
// (by path, by identifier, by path without extension) over uniformly random keys of the whole
// manifest, with heap allocations per asset or per lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "assets/AssetsHelper.h"
#include "assets/ManifestData.h"

namespace {

using namespace LumoAsset;

// Sizes passed to Data should be multiples of kPerBundle: the bundle count of a package is rounded
// down, so a leftover asset would index past the last bundle. 1,000,000 assets give 20 packages of
// 5,000 bundles; 10,000 give one package of 1,000.
constexpr int kPerPackage = 50000;
constexpr int kPerBundle = 10;

// The number in the file name makes each path unique, while neighbouring numbers land in different
// folders: 500 gives Assets/Game/Area0/Group6/item_500.prefab. The benchmarks rebuild their keys
// with this function, so keys and manifest stay in step.
std::string PathOf(int i) {
    return "Assets/Game/Area" + std::to_string(i % 50) + "/Group" + std::to_string(i % 13) + "/item_" +
           std::to_string(i) + ".prefab";
}

// The encoded packages of one manifest size; made once per size.
struct Fixture {
    int assets = 0;
    std::vector<std::vector<uint8_t>> packages;
    // Encoded size of all packages together, the bytes one decode pass reads.
    size_t bytes = 0;

    // Asset numbers run on across packages while bundle numbers restart in each: for 100,000
    // assets, package 0 holds assets 0 to 49,999 and package 1 the rest.
    explicit Fixture(int count) : assets(count) {
        for (int first = 0, p = 0; first < count; first += kPerPackage, ++p) {
            const int last = std::min(count, first + kPerPackage);
            ManifestData m;
            m.version = "1.0." + std::to_string(p);
            for (int b = 0; b < (last - first) / kPerBundle; ++b) {
                auto bundle = std::make_shared<BundleData>();
                bundle->bundleName = "pkg" + std::to_string(p) + "/bundle_" + std::to_string(b);
                bundle->hash = "0123456789abcdef0123456789abcdef";
                bundle->length = 100000 + b;
                // Bundle 0 is the shared dependency of its package and has none itself, so the
                // graph has no cycle.
                if (b > 0) bundle->dependence.push_back("pkg" + std::to_string(p) + "/bundle_0");
                m.bundles.push_back(bundle);
            }
            for (int i = first; i < last; ++i) {
                auto a = std::make_shared<AssetData>();
                a->path = PathOf(i);
                // Adding to 1,000,000,000 keeps the number at ten digits, so identifiers all have
                // the same length. BM_GUIDToAssetPath builds the same string and must change with
                // it.
                a->guid = "4f1c2a9e7b3d4c5e8f6a" + std::to_string(1000000000 + i);  // 30 characters
                a->type = AssetType::Node;
                // The index is relative to the package: asset 50,023 in package 1 goes to bundle
                // (50,023 - 50,000) / 10 = 2. The ten assets of a bundle share one BundleData.
                a->bundle = m.bundles[size_t((i - first) / kPerBundle)];
                if (i % 10 == 0) a->AddTag("Preload");
                m.assets.push_back(a);
            }
            packages.push_back(AssetsHelper::WriteBufferObject(m).TakeBytes());
            bytes += packages.back().size();
        }
    }
};

// Fixtures live until the process ends, so the returned reference stays valid when other sizes are
// added. Callers fetch theirs before the timed loop, which keeps the building out of the results.
const Fixture& Data(int count) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[count];
    if (!f) f = std::make_unique<Fixture>(count);
    return *f;
}

// Decodes each package into a temporary and merges it into one initially empty manifest, in
// package order. Prepare is left to the caller, so that it can be timed separately.
std::unique_ptr<ManifestData> DecodeMerged(const Fixture& f) {
    auto merged = std::make_unique<ManifestData>();
    for (const std::vector<uint8_t>& bytes : f.packages) {
        ManifestData pkg = AssetsHelper::ReadBufferObject<ManifestData>(bytes);
        ManifestData::Merge(pkg, *merged, {});
    }
    return merged;
}

// Call after the loop, when the iteration count is final.
void PerAsset(benchmark::State& state, const Fixture& f, long long allocs) {
    const double n = double(state.iterations()) * f.assets;
    state.counters["assets"] = f.assets;
    state.counters["allocs/asset"] = double(allocs) / n;
    // The rate is (n / 1e9) / seconds, and inverting it gives nanoseconds per asset: 1,000,000
    // assets in 2 s give 0.0005, inverted 2,000 ns.
    state.counters["ns/asset"] = benchmark::Counter(n / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ManifestDecodeMerge(benchmark::State& state) {
    const Fixture& f = Data(int(state.range(0)));
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = Bench::Allocations();
        std::unique_ptr<ManifestData> m = DecodeMerged(f);
        allocs += Bench::Allocations() - before;
        benchmark::DoNotOptimize(m->assets.data());
        state.PauseTiming();
        // Freed here while the timer is paused; left to the end of the scope, the destructor would
        // run with the timer on.
        m.reset();
        state.ResumeTiming();
    }
    PerAsset(state, f, allocs);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}
BENCHMARK(BM_ManifestDecodeMerge)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Prepare on a freshly merged manifest, as initialisation does; decoding and freeing are not timed.
void BM_ManifestPrepare(benchmark::State& state) {
    const Fixture& f = Data(int(state.range(0)));
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ManifestData> m = DecodeMerged(f);
        state.ResumeTiming();
        // Taken after decoding, so that only Prepare's allocations are counted.
        const long long before = Bench::Allocations();
        m->Prepare(true, FileNameSearchType::FileNameWithoutExtension);
        allocs += Bench::Allocations() - before;
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    PerAsset(state, f, allocs);
}
BENCHMARK(BM_ManifestPrepare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every key of the manifest once, in a random order; each string is made in that order, so the
// walk over the keys themselves stays sequential and only the manifest's side is random.
template <class KeyOf>
std::vector<std::string> RandomKeys(int count, KeyOf keyOf) {
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    // The fixed seed repeats the same order from run to run with a given standard library.
    std::shuffle(order.begin(), order.end(), std::mt19937(20261227));
    std::vector<std::string> keys;
    keys.reserve(order.size());
    for (int i : order) keys.push_back(keyOf(i));
    return keys;
}

// The keys must be non-empty and made for the same size as state.range(0). Decoding and Prepare
// run before the loop and before the allocation snapshot, so neither counts.
template <class F>
void Lookups(benchmark::State& state, const std::vector<std::string>& keys, F&& lookup) {
    const Fixture& f = Data(int(state.range(0)));
    std::unique_ptr<ManifestData> m = DecodeMerged(f);
    m->Prepare(true, FileNameSearchType::FileNameWithoutExtension);
    size_t i = 0;
    const long long before = Bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(*m, keys[i]));
        // Starts over when there are more iterations than keys: with 100,000 keys, iteration
        // 100,001 uses the first key again.
        if (++i == keys.size()) i = 0;
    }
    state.counters["allocs/op"] = benchmark::Counter(double(Bench::Allocations() - before) / double(state.iterations()));
}

// Cached per size, because BM_GetAssetData runs at two sizes and a benchmark function may be
// entered several times while the iteration count is being settled.
const std::vector<std::string>& Paths(int count) {
    static std::map<int, std::vector<std::string>> keys;
    auto& k = keys[count];
    if (k.empty()) k = RandomKeys(count, PathOf);
    return k;
}

void BM_GetAssetData(benchmark::State& state) {
    Lookups(state, Paths(int(state.range(0))), [](const ManifestData& m, const std::string& k) { return m.GetAssetData(k).get(); });
}
BENCHMARK(BM_GetAssetData)->Arg(100000)->Arg(1000000);

void BM_GetAssetDataMissing(benchmark::State& state) {
    // Filled on the first call only and kept at that size, which suits the single Arg registered
    // below; a second size would need a map like the one in Paths. Each key is a real path plus a
    // suffix, so it differs from an existing one only at its end.
    static const std::vector<std::string> keys =
        RandomKeys(int(state.range(0)), [](int i) { return PathOf(i) + ".missing"; });
    Lookups(state, keys, [](const ManifestData& m, const std::string& k) { return m.GetAssetData(k).get(); });
}
BENCHMARK(BM_GetAssetDataMissing)->Arg(100000);

void BM_GUIDToAssetPath(benchmark::State& state) {
    static const std::vector<std::string> keys =
        RandomKeys(int(state.range(0)), [](int i) { return "4f1c2a9e7b3d4c5e8f6a" + std::to_string(1000000000 + i); });
    Lookups(state, keys, [](const ManifestData& m, const std::string& k) { return m.GUIDToAssetPath(k); });
}
BENCHMARK(BM_GUIDToAssetPath)->Arg(100000);

void BM_GetFuzzyAssetData(benchmark::State& state) {
    static const std::vector<std::string> keys = RandomKeys(int(state.range(0)), [](int i) {
        std::string p = PathOf(i);
        // Cuts the 7 characters of ".prefab", leaving for example
        // Assets/Game/Area0/Group6/item_500; the count depends on the extension PathOf writes.
        return p.substr(0, p.size() - 7);
    });
    Lookups(state, keys, [](const ManifestData& m, const std::string& k) { return m.GetFuzzyAssetData(k).get(); });
}
BENCHMARK(BM_GetFuzzyAssetData)->Arg(100000);

}  // namespace
