// The asset registry on content packed by our own packer: synchronous loads of new paths from a
// warm bundle, re-loads of a held path, release of the last reference down to the bundle's
// unload, and an initialisation over a 100,000-asset manifest read through file addresses.
// Heap allocations per operation are reported as "allocs/op".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "assets/AssetRequest.h"
#include "assets/Assets.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/DownLoader.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "tools/pack/Packer.h"

namespace {

namespace fs = std::filesystem;
using namespace LumoAsset;

constexpr int kTexts = 4096;  // assets in the warm bundle

// The start-up form of the settings: packaged folder as base, no version folder, ".bytes".
// With `fromFile`, bundles are read from the local folder instead of requested.
class BenchSetting : public AssetsSetting {
public:
    std::string base;
    bool fromFile = false;
    std::string GetUrlByBundleName(std::string_view t, std::string_view name) override {
        return base + "/" + std::string(t) + "/" + std::string(name) + ".bytes";
    }
    std::string GetUrlByBundleName(std::string_view t, std::string_view, std::string_view name) override {
        return base + "/" + std::string(t) + "/" + std::string(name) + ".bytes";
    }
    bool GetBundleAlwaysFromWebRequest() override { return !fromFile; }
    bool GetSaveBytesWhenPlaying() override { return false; }
};

void Put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TextPath(int i) { return "Assets/Texts/t" + std::to_string(i) + ".txt"; }

// A packed content folder: "texts" with kTexts text assets, and "single" with one text.
struct Content {
    fs::path root = fs::temp_directory_path() / ("bench-registry-" + std::to_string(::getpid()));

    Content() {
        std::string json = R"({"version": "1.0.0", "packages": [{"name": "base", "bundles": [)";
        json += R"({"name": "single", "assets": [{"path": "Assets/One/one.txt", "type": "TextFile"}]},)";
        json += R"({"name": "texts", "assets": [)";
        for (int i = 0; i < kTexts; ++i) {
            json += (i ? "," : "") + std::string(R"({"path": ")") + TextPath(i) + R"(", "type": "TextFile"})";
            Put(root / "content" / TextPath(i), "text " + std::to_string(i));
        }
        json += "]}]}]}";
        Put(root / "content/Assets/One/one.txt", "one");
        Put(root / "content/content.json", json);
        CorvanePack::PackOptions o;
        o.contentFolder = (root / "content").string();
        o.serverFolder = (root / "server").string();
        o.packagedFolder = (root / "packaged").string();
        CorvanePack::Pack(o);
        // The local folder holds the bundles too, for loads from file.
        for (const char* name : {"single", "texts"}) {
            fs::create_directories(root / "persist/DLC");
            fs::copy_file(root / "server/Android/1.0.0" / name, root / "persist/DLC" / name,
                          fs::copy_options::overwrite_existing);
        }
    }
    ~Content() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Content& Packed() {
    static const Content c;
    return c;
}

void Frame() {
    Engine::Time::AdvanceClock(0.016);
    Engine::Host::Frame();
}

// A fresh engine and package, initialised over `packaged` (a packaged-layout folder).
void Start(const std::string& packaged, bool fromFile) {
    static Engine::ConsoleCapture* quiet = new Engine::ConsoleCapture();  // keep the log off the output
    quiet->Clear();
    Assets::Reset();
    AssetsInternal::Reset();
    Engine::AssetBundle::Reset();
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    Engine::Application::persistentDataPath((Packed().root / "persist").string());
    auto setting = std::make_shared<BenchSetting>();
    setting->base = packaged;
    setting->fromFile = fromFile;
    Assets::SetAssetsSetting(setting);
    auto op = Assets::InitAsync();
    while (!op->isDone()) Frame();
    if (op->isErr()) std::abort();
}

void BM_SyncLoadNewPathFromWarmBundle(benchmark::State& state) {
    Start((Packed().root / "packaged").string(), true);
    std::vector<std::string> paths;
    for (int i = 0; i < kTexts; ++i) paths.push_back(TextPath(i));
    auto warm = Assets::LoadAsset(paths[0]);  // holds the bundle
    if (!warm->isDone()) std::abort();
    size_t i = 1;
    long long before = Bench::Allocations();
    for (auto _ : state) {
        auto h = Assets::LoadAsset(paths[i]);
        benchmark::DoNotOptimize(h->value());
        state.PauseTiming();
        Assets::Release(h);  // the next iteration loads a path the registry does not hold
        if (++i == paths.size()) i = 1;
        state.ResumeTiming();
    }
    state.counters["allocs/op (with release)"] =
        benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncLoadNewPathFromWarmBundle);

void BM_ReloadHeldPath(benchmark::State& state) {
    Start((Packed().root / "packaged").string(), true);
    const std::string path = TextPath(7);
    auto held = Assets::LoadAsset(path);
    long long before = Bench::Allocations();
    for (auto _ : state) {
        auto again = Assets::LoadAsset(path);
        benchmark::DoNotOptimize(again.get());
        Assets::Release(path);
    }
    state.counters["allocs/op"] = benchmark::Counter(double(Bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReloadHeldPath);

void BM_ReleaseToUnload(benchmark::State& state) {
    Start((Packed().root / "packaged").string(), true);
    for (auto _ : state) {
        state.PauseTiming();
        auto h = Assets::LoadAsset("Assets/One/one.txt");  // from its local file, at once
        if (!h->isDone() || h->isErr()) std::abort();
        state.ResumeTiming();
        Assets::Release(h);  // handle, then bundle, unloaded
        state.PauseTiming();
        if (AssetsInternal::GetLoadedBundleCount() != 0) std::abort();
        Frame();  // the engine frees the unloaded objects at the end of a frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReleaseToUnload);

// A packaged layout of two manifests of 50,000 assets each (a package holds at most 65,535).
struct LargeLayout {
    fs::path dir = Packed().root / "large";

    LargeLayout() {
        VersionData version;
        version.version = "1.0.0";
        VersionCollectionData list;
        list.versions = {"1.0.0"};
        for (int p = 0; p < 2; ++p) {
            ManifestData m;
            m.version = "1.0.0";
            for (int b = 0; b < 500; ++b) {
                auto bundle = std::make_shared<BundleData>();
                bundle->bundleName = "p" + std::to_string(p) + "_bundle_" + std::to_string(b);
                bundle->hash = "0123456789abcdef0123456789abcdef";
                bundle->length = 1000;
                m.bundles.push_back(bundle);
            }
            for (int i = 0; i < 50000; ++i) {
                auto a = std::make_shared<AssetData>();
                a->path = "Assets/Game/P" + std::to_string(p) + "/Area" + std::to_string(i % 50) + "/item_" +
                          std::to_string(i) + ".prefab";
                a->guid = "guid-" + std::to_string(p) + "-" + std::to_string(i);
                a->type = AssetType::Node;
                a->bundle = m.bundles[size_t(i % 500)];
                m.assets.push_back(a);
            }
            PackageData pkg;
            pkg.name = "pkg" + std::to_string(p);
            version.pkgs.push_back(pkg);
            BufferWriter w = AssetsHelper::WriteBufferObject(m);
            Put(dir / "Android" / (pkg.manifestFileName() + ".bytes"),
                std::string(reinterpret_cast<const char*>(w.data().data()), size_t(w.length())));
        }
        BufferWriter v = AssetsHelper::WriteBufferObject(version);
        Put(dir / "Android/localversion.buffer.bytes", std::string(reinterpret_cast<const char*>(v.data().data()), size_t(v.length())));
        BufferWriter l = AssetsHelper::WriteBufferObject(list);
        Put(dir / "Android/remoteversion.buffer.bytes", std::string(reinterpret_cast<const char*>(l.data().data()), size_t(l.length())));
    }
};

void BM_InitializeOver100kAssets(benchmark::State& state) {
    static const LargeLayout large;
    for (auto _ : state) Start(large.dir.string(), false);
    if (Assets::GetAllAssetPaths().size() != 100000) state.SkipWithError("manifest not merged");
}
BENCHMARK(BM_InitializeOver100kAssets)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
