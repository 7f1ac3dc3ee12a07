// Decode throughput of the asset package's buffer format against a plain copy of the same bytes,
// over a record shaped like a package manifest's stored form: strings, counts and index arrays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/BufferReader.h"
#include "assets/BufferWriter.h"

namespace {

using namespace LumoAsset;

struct Entry {
    int32_t bundle = 0;
    uint16_t type = 0;
    std::vector<int32_t> dirs, dots;
    std::string guid;
};

// 20,000 entries of the shape the manifest stores, followed by a table of 2,000 strings.
std::vector<uint8_t> Sample() {
    BufferWriter w(1024);
    w.WriteUInt16(20000 % 65536);
    for (int i = 0; i < 20000; ++i) {
        w.WriteInt32(i % 300);
        w.WriteUInt16(uint16_t(i % 24));
        w.WriteInt32Array(std::vector<int32_t>{0, 1 + i % 40, 41 + i % 7});
        w.WriteInt32Array(std::vector<int32_t>{48 + i % 1900, 1999});
        w.WriteUTF8("5b9c1e0f4a2d7c3e8f6a1b2c3d4e" + std::to_string(1000 + i % 9000));
    }
    std::vector<std::string> table;
    for (int i = 0; i < 2000; ++i) table.push_back("Folder_" + std::to_string(i));
    w.WriteUTF8List(table);
    return w.TakeBytes();
}

void BM_BufferDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Sample();
    std::vector<Entry> entries;
    std::vector<std::string> table;
    for (auto _ : state) {
        BufferReader r(bytes);
        entries.resize(r.ReadUInt16());
        for (Entry& e : entries) {
            e.bundle = r.ReadInt32();
            e.type = r.ReadUInt16();
            e.dirs = r.ReadInt32Array();
            e.dots = r.ReadInt32Array();
            e.guid = r.ReadUTF8();
        }
        table = r.ReadUTF8List();
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(table.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BufferDecode);

// The same bytes with memcpy: the ceiling for any decoder.
void BM_PlainCopy(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Sample();
    std::vector<uint8_t> into(bytes.size());
    for (auto _ : state) {
        std::memcpy(into.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(into.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainCopy);

// Primitive reads without any allocation: the reader's own cost per byte.
void BM_BufferDecodeIntegers(benchmark::State& state) {
    BufferWriter w(1024);
    for (int i = 0; i < 250000; ++i) w.WriteInt32(i);
    const std::vector<uint8_t> bytes = w.TakeBytes();
    for (auto _ : state) {
        BufferReader r(bytes);
        int64_t sum = 0;
        for (int i = 0; i < 250000; ++i) sum += r.ReadInt32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BufferDecodeIntegers);

}  // namespace
