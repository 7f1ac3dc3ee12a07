// A package manifest of 100,000 assets in 1,000 bundles: decode, Prepare, and the lookups the
// registry makes per load (by path, by identifier, by path without extension), with heap
// allocations per operation ("allocs/op"; lookups should make none).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "assets/AssetsHelper.h"
#include "assets/ManifestData.h"

namespace {

using namespace LumoAsset;

constexpr int kAssets = 100000;
constexpr int kBundles = 1000;

std::string PathOf(int i) {
    return "Assets/Game/Area" + std::to_string(i % 50) + "/Group" + std::to_string(i % 13) + "/item_" +
           std::to_string(i) + ".prefab";
}

// Two encoded package manifests of 50,000 assets each (one package holds at most 65,535), merged
// into one of 100,000, and the keys to look up; made once.
struct Fixture {
    std::vector<std::vector<uint8_t>> packages;
    std::vector<std::string> paths, guids, fuzzy;

    Fixture() {
        for (int p = 0; p < 2; ++p) {
            ManifestData m;
            m.version = "1.0." + std::to_string(p);
            for (int b = 0; b < kBundles / 2; ++b) {
                auto bundle = std::make_shared<BundleData>();
                bundle->bundleName = "pkg" + std::to_string(p) + "/bundle_" + std::to_string(b);
                bundle->hash = "0123456789abcdef0123456789abcdef";
                bundle->length = 100000 + b;
                if (b > 0) bundle->dependence.push_back("pkg" + std::to_string(p) + "/bundle_0");
                m.bundles.push_back(bundle);
            }
            for (int i = p * kAssets / 2; i < (p + 1) * kAssets / 2; ++i) {
                auto a = std::make_shared<AssetData>();
                a->path = PathOf(i);
                a->guid = "guid-" + std::to_string(i);
                a->type = AssetType::Node;
                a->bundleName = m.bundles[size_t(i % (kBundles / 2))]->bundleName;
                if (i % 10 == 0) a->AddTag("Preload");
                m.assets.push_back(a);
                paths.push_back(a->path);
                guids.push_back(a->guid);
                fuzzy.push_back(a->path.substr(0, a->path.size() - 7));
            }
            packages.push_back(AssetsHelper::WriteBufferObject(m).TakeBytes());
        }
    }
};

const Fixture& Data() {
    static const Fixture f;
    return f;
}

ManifestData DecodeMerged() {
    ManifestData merged;
    for (const std::vector<uint8_t>& bytes : Data().packages) {
        ManifestData pkg = AssetsHelper::ReadBufferObject<ManifestData>(bytes);
        ManifestData::Merge(pkg, merged, {});
    }
    return merged;
}

template <class F>
void Lookups(benchmark::State& state, F&& lookup) {
    ManifestData m = DecodeMerged();
    m.Prepare(true, FileNameSearchType::FileNameWithoutExtension);
    size_t i = 0;
    const long long before = Bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(m, i));
        i = (i * 7919 + 1) % kAssets;
    }
    state.counters["allocs/op"] = benchmark::Counter(double(Bench::Allocations() - before) / double(state.iterations()));
}

void BM_ManifestDecode(benchmark::State& state) {
    size_t bytes = 0;
    for (const auto& p : Data().packages) bytes += p.size();
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = Bench::Allocations();
        auto m = std::make_unique<ManifestData>(DecodeMerged());
        allocs += Bench::Allocations() - before;
        benchmark::DoNotOptimize(m->assets.data());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["allocs/asset"] = double(allocs) / double(state.iterations()) / kAssets;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["assets"] = kAssets;
}
BENCHMARK(BM_ManifestDecode)->Unit(benchmark::kMillisecond);

// Prepare on a freshly merged manifest, as initialisation does; decoding and freeing are not timed.
void BM_ManifestPrepare(benchmark::State& state) {
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<ManifestData>(DecodeMerged());
        state.ResumeTiming();
        const long long before = Bench::Allocations();
        m->Prepare(true, FileNameSearchType::FileNameWithoutExtension);
        allocs += Bench::Allocations() - before;
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["assets"] = kAssets;
    state.counters["allocs/asset"] = double(allocs) / double(state.iterations()) / kAssets;
}
BENCHMARK(BM_ManifestPrepare)->Unit(benchmark::kMillisecond);

void BM_GetAssetData(benchmark::State& state) {
    Lookups(state, [](const ManifestData& m, size_t i) { return m.GetAssetData(Data().paths[i]).get(); });
}
BENCHMARK(BM_GetAssetData);

void BM_GetAssetDataMissing(benchmark::State& state) {
    Lookups(state, [](const ManifestData& m, size_t i) { return m.GetAssetData(Data().fuzzy[i]).get(); });
}
BENCHMARK(BM_GetAssetDataMissing);

void BM_GUIDToAssetPath(benchmark::State& state) {
    Lookups(state, [](const ManifestData& m, size_t i) { return m.GUIDToAssetPath(Data().guids[i]); });
}
BENCHMARK(BM_GUIDToAssetPath);

void BM_GetFuzzyAssetData(benchmark::State& state) {
    Lookups(state, [](const ManifestData& m, size_t i) { return m.GetFuzzyAssetData(Data().fuzzy[i]).get(); });
}
BENCHMARK(BM_GetFuzzyAssetData);

}  // namespace
