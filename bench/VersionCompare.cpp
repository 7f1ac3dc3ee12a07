// The record comparisons of the version comparison over 10,000 records each (local against
// remote, one in ten changed, one in twenty only local or only remote), with heap allocations
// per comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/FileData.h"
#include "bench/common/AllocationCounter.h"

namespace {

using namespace LumoAsset;

constexpr int kRecords = 10000;

std::shared_ptr<BundleData> Record(const std::string& name, int64_t length, const std::string& hash) {
    auto b = std::make_shared<BundleData>();
    b->bundleName = name;
    b->length = length;
    b->hash = hash;
    return b;
}

// The index is part of the name, so distinct indices give distinct names: 8 gives
// "pkg1/bundle_8.ab".
std::string NameOf(int i) { return "pkg" + std::to_string(i % 7) + "/bundle_" + std::to_string(i) + ".ab"; }
// The number stays between 1000 and 9999, which keeps the hash at 32 characters. Values repeat
// after 9000 indices, but neighbouring indices differ.
std::string HashOf(int i) { return "0123456789abcdef0123456789ab" + std::to_string(1000 + i % 9000); }

// Local records in one order, remote ones in another.
struct Records {
    std::vector<std::shared_ptr<BundleData>> local, remote;
    std::vector<FileData> files;

    Records() {
        for (int i = 0; i < kRecords; ++i) {
            // Index 20 becomes 10020, a name the remote side does not use.
            const int l = i % 20 == 0 ? kRecords + i : i;  // only local
            local.push_back(Record(NameOf(l), 1000 + l, HashOf(l)));
            FileData f;
            f.name = NameOf(l);
            f.path = "/data/DLC/" + f.name;
            f.length = 1000 + l;
            f.hash = HashOf(l);
            files.push_back(f);
        }
        for (int k = 0; k < kRecords; ++k) {
            // 7919 shares no factor with 10000, so i takes each index exactly once in scattered
            // order: 0, 7919, 5838.
            const int i = (k * 7919) % kRecords;
            // Moved indices start at 30001, clear of the local ones. Their original names remain
            // local only, as those moved on the local side remain remote only, so each side has
            // 1000 names the other lacks.
            const int r = i % 20 == 1 ? 3 * kRecords + i : i;  // only remote
            const bool changed = i % 10 == 3;
            // Length and hash change together, so either comparison type has the same 1000 changed
            // records to find. Remainder 3 never meets the moved remainders 0 and 1.
            remote.push_back(Record(NameOf(r), 1000 + r + (changed ? 1 : 0), changed ? HashOf(r + 1) : HashOf(r)));
        }
    }
};

const Records& Data() {
    static const Records* r = new Records();
    return *r;
}

void BundleDataCompare10000(benchmark::State& state) {
    const Records& d = Data();
    std::vector<std::shared_ptr<BundleData>> change, del, add;
    // Read after Data() has built the records, so their allocations stay out of the count.
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        BundleData::Compare(d.local, d.remote, change, del, add);
        benchmark::DoNotOptimize(change.data());
    }
    state.counters["allocs/op"] =
        benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["change"] = double(change.size());
}
BENCHMARK(BundleDataCompare10000)->Unit(benchmark::kMillisecond);

void FileDataCompare10000(benchmark::State& state) {
    const Records& d = Data();
    // Argument 0 selects the length comparison and 1 the hash comparison.
    const auto type = state.range(0) == 0 ? FileData::FileCompareType::Length : FileData::FileCompareType::Hash;
    std::vector<std::shared_ptr<BundleData>> change, add;
    std::vector<FileData> del;
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        FileData::Compare(d.files, d.remote, type, change, del, add);
        benchmark::DoNotOptimize(change.data());
    }
    state.counters["allocs/op"] =
        benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["change"] = double(change.size());
}
BENCHMARK(FileDataCompare10000)->Arg(0)->Arg(1)->ArgName("hash")->Unit(benchmark::kMillisecond);

}  // namespace
