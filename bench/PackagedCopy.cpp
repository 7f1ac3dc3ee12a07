// The packaged-bundle copy of 200 files of 1 MiB through file addresses (the download system
// with its default cap, stepped frame by frame), next to `cp -r` of the same folder in the same
// run, and to `cp -r` followed by `sync` of the copied files: the copy makes each file durable
// before it takes its name, as every file the engine writes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/CopyStreamBundlesOperation.h"
#include "assets/DownLoader.h"
#include "engine/core/Host.h"

namespace {

namespace fs = std::filesystem;
using namespace LumoAsset;

constexpr int kFiles = 200;
constexpr size_t kFileSize = 1 << 20;

struct Folders {
    fs::path root = fs::temp_directory_path() / ("corvane-bench-copy-" + std::to_string(::getpid()));
    fs::path src = root / "packaged";

    Folders() {
        fs::create_directories(src);
        std::string body(kFileSize, '\0');
        StreamBundlesData list;
        list.version = "1.0.0";
        for (int i = 0; i < kFiles; ++i) {
            for (size_t k = 0; k < body.size(); k += 64) body[k] = char(i + k);
            const std::string name = "bundle_" + std::to_string(i) + ".bytes";
            std::ofstream(src / name, std::ios::binary).write(body.data(), std::streamsize(body.size()));
            list.fileNames.push_back(name);
        }
        BufferWriter w = AssetsHelper::WriteBufferObject(list);
        std::ofstream(src / StreamBundlesData::fileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.data().data()), std::streamsize(w.length()));
    }
    ~Folders() { fs::remove_all(root); }
};

Folders& Data() {
    static Folders f;
    return f;
}

struct BenchSetting : AssetsSetting {};

void CopyToSandBox200x1MiB(benchmark::State& state) {
    Folders& d = Data();
    if (AssetsInternal::GetSetting() == nullptr) AssetsInternal::SetAssetsSetting(std::make_shared<BenchSetting>());
    const fs::path dest = d.root / "local";
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dest);
        DownLoader::ClearQueue();  // the list is read afresh
        state.ResumeTiming();
        auto op = CopyStreamBundlesOperation::Start(d.src.string(), dest.string());
        for (; !op->isDone(); ++frames) Engine::Host::Frame();
        if (op->isErr()) state.SkipWithError(op->error().c_str());
    }
    state.SetBytesProcessed(state.iterations() * kFiles * int64_t(kFileSize));
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CopyToSandBox200x1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void CpR200x1MiB(benchmark::State& state) {
    Folders& d = Data();
    const fs::path dest = d.root / "cp";
    std::string cmd = "cp -r '" + d.src.string() + "' '" + dest.string() + "'";
    if (state.range(0) != 0) cmd += " && sync '" + dest.string() + "'/*";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dest);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * kFiles * int64_t(kFileSize));
}
BENCHMARK(CpR200x1MiB)->Arg(0)->Arg(1)->ArgName("sync")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
