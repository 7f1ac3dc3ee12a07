// Shared setup of the registry, handle and facade tests: content packed by our own packer into
// both layouts, settings that read the packaged layout through file addresses (as the
// bootstrap's do) or the server layout over a loopback server, and frame stepping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetMap.h"
#include "assets/AssetRequest.h"
#include "assets/Assets.h"
#include "assets/AssetsInternal.h"
#include "assets/BundleMap.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "tests/assets/AssetDataFixture.h"
#include "tests/common/TempFolder.h"
#include "tools/pack/Packer.h"

namespace RegistryTesting {

namespace fs = std::filesystem;

// ---- settings --------------------------------------------------------------------------------
// packaged: base = packaged folder, no version folder, ".bytes" appended (the bootstrap's form).
// Otherwise the default address forms over `base`.
class TestSetting : public LumoAsset::AssetsSetting {
public:
    // The getters read these fields on each call, so a test can change them through the fixture's
    // `setting` after SetUp without building a new object.
    std::string base;
    bool packaged = true;
    bool alwaysWeb = true;
    bool caches = true;
    bool save = true;
    bool autoUnload = true;
    bool checkList = false;
    bool fuzzy = false;
    int64_t slice = INT64_MAX;
    std::shared_ptr<LumoAsset::IAssetLife<>> life;

    std::string GetBaseUrl() override { return base; }
    std::string GetUrlByBundleName(std::string_view target, std::string_view name) override {
        if (!packaged) return AssetsSetting::GetUrlByBundleName(target, name);
        return base + "/" + std::string(target) + "/" + std::string(name) + ".bytes";
    }
    std::string GetUrlByBundleName(std::string_view target, std::string_view version, std::string_view name) override {
        if (!packaged) return AssetsSetting::GetUrlByBundleName(target, version, name);
        // `version` is dropped, so both overloads give the same address: base "/p", target
        // "Android", name "ui" become "/p/Android/ui.bytes".
        return base + "/" + std::string(target) + "/" + std::string(name) + ".bytes";
    }
    bool GetCachesDownloadedBundles() override { return caches; }
    bool GetBundleAlwaysFromWebRequest() override { return alwaysWeb; }
    bool GetSaveBytesWhenPlaying() override { return save; }
    bool GetAutoUnloadBundle() override { return autoUnload; }
    bool CheckVersionByVersionCollection() override { return checkList; }
    bool GetFuzzySearch() override { return fuzzy; }
    int64_t GetLoadingMaxTimeSlice() override { return slice; }
    std::shared_ptr<LumoAsset::IAssetLife<>> GetAssetLife() override { return life; }
};

// ---- content ---------------------------------------------------------------------------------
inline void Put(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes can be read back
    // as soon as Put returns. An existing file is truncated first, which lets a second Put replace
    // it.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just as an empty file does.
inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two packages. base: "shared" (texts, a sprite with a same-named sub-object), "ui" (a template
// and a scene, scrambled, on "shared"), "more" (a text, also on "shared"), "code" (a raw file,
// offset-scrambled). extra: "extra" (a text tagged "Extra").
inline const char* kContent = R"({
  "version": "1.0.0",
  "packages": [
    {"name": "base", "tags": ["core"], "bundles": [
      {"name": "shared", "assets": [
        {"path": "Assets/Text/a.txt", "type": "TextFile", "guid": "g-a", "tags": ["Text"]},
        {"path": "Assets/Text/b.txt", "type": "TextFile", "tags": ["Text"]},
        {"path": "Assets/UI/icon.png", "type": "Sprite"}]},
      {"name": "ui", "encode": 1, "dependencies": ["shared"], "assets": [
        {"path": "Assets/UI/Main.prefab", "type": "Node", "guid": "g-main"},
        {"path": "Assets/Scenes/Start.scene", "type": "Scene"}]},
      {"name": "more", "compress": "LZMA", "dependencies": ["shared"], "assets": [
        {"path": "Assets/Text/c.txt", "type": "TextFile", "tags": ["One"]}]},
      {"name": "code", "raw": true, "encode": 3, "assets": [
        {"path": "Assets/Project/HotAssembly/AOT.dll.bytes", "type": "Raw", "tags": ["HotAssembly"]}]}]},
    {"name": "extra", "bundles": [
      {"name": "extra", "assets": [
        {"path": "Assets/Extra/d.txt", "type": "TextFile", "tags": ["Extra"]}]}]}
  ]})";

// Gives a PNG header without pixel data: 8 bytes of signature, 4 of chunk length, 4 of chunk type
// and 8 for the two sizes make 24, and the resize pads with zeros to 33, where an IHDR chunk ends
// (5 more data bytes and a 4-byte checksum).
inline std::string Png(uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1A\n";
    // The explicit length 4 is needed because the literal starts with zero bytes, at which the
    // plain constructor would stop.
    b += std::string("\0\0\0\x0D", 4) + "IHDR";
    // PNG stores numbers with the highest byte first: 16 is pushed as 0, 0, 0, 16.
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(char(v >> (8 * i)));
    b.resize(33, '\0');
    return b;
}

// The asset files are the same whatever `description` says. A second call puts the original texts
// back, so a caller with changed or additional assets must Put them afterwards.
inline void WriteContent(const fs::path& root, const std::string& description = kContent) {
    Put(root / "content.json", description);
    Put(root / "Assets/Text/a.txt", "text a");
    Put(root / "Assets/Text/b.txt", "text b");
    Put(root / "Assets/Text/c.txt", "text c");
    Put(root / "Assets/Extra/d.txt", "text d");
    Put(root / "Assets/UI/icon.png", Png(16, 8));
    Put(root / "Assets/UI/Main.prefab", R"({"name": "Main", "children": [{"name": "Child", "children": []}]})");
    Put(root / "Assets/Scenes/Start.scene", R"({"roots": [{"name": "StartRoot", "children": []}]})");
    Put(root / "Assets/Project/HotAssembly/AOT.dll.bytes", "aot module bytes");
}

// ---- fixture ---------------------------------------------------------------------------------
inline void ResetAll() {
    // This state is static and outlives a test, so the fixture clears it both in SetUp and in
    // TearDown.
    LumoAsset::Assets::Reset();
    LumoAsset::RuntimeAssetRequest::ResetPool();
    AssetDataTesting::ResetPackage();
}

// Tests `done` before the deadline and before the first step, so a condition that already holds
// costs no frame. Returns false on timeout without failing the test itself; the short sleep gives
// other threads, such as a loopback server's, time to work between frames.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Testing::StepFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class RegistryTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        Testing::EngineTest::SetUp();
        ResetAll();
        Engine::Application::persistentDataPath(persistent.str());
        WriteContent(content.path());
        Pack();
        // Only built here, not installed: Init or the test does that, so fields can still be
        // changed first.
        setting = std::make_shared<TestSetting>();
        setting->base = packaged.str();
    }
    // The order matters: work in flight finishes while the registry still exists, then the
    // registry is cleared, then the engine's bundles, and the engine fixture goes last.
    void TearDown() override {
        Settle();
        ResetAll();
        Engine::AssetBundle::Reset();
        Testing::EngineTest::TearDown();
    }

    // Lets every handle and bundle still in the registry finish, so a test ends with nothing in flight.
    static void Settle() {
        // Both registries are listed anew on each check, since a frame may add or remove entries.
        // No frame runs between GetKeys and Find, so the result is used without a null check.
        auto done = [] {
            for (const std::string& k : LumoAsset::AssetsInternal::assets().GetKeys())
                if (!LumoAsset::AssetsInternal::assets().Find(k)->isDone()) return false;
            for (const std::string& k : LumoAsset::AssetsInternal::bundles().GetKeys())
                if (!LumoAsset::AssetsInternal::bundles().Find(k)->isDone()) return false;
            return true;
        };
        // The result is ignored: after five seconds the teardown goes on even if something is
        // still unfinished.
        RunUntil(done, std::chrono::seconds(5));
        Testing::StepFrames(2);
    }
    // Packs whatever the content folder holds now, so it can be called again after a change.
    // Versions get separate folders in the server layout, and an earlier one stays readable there.
    void Pack() {
        CorvanePack::PackOptions o;
        o.contentFolder = content.str();
        o.serverFolder = server.str();
        o.packagedFolder = packaged.str();
        CorvanePack::Pack(o);
    }
    // Installs the settings and runs the initialisation to its end.
    std::shared_ptr<LumoAsset::Operation> Init(std::string version = {}, bool ignoreLocal = false) {
        // The settings go in before InitAsync, so that the initialisation already runs with them.
        // Only a timeout fails here; whether the operation ended with an error is for the caller
        // to check.
        LumoAsset::Assets::SetAssetsSetting(setting);
        auto op = LumoAsset::Assets::InitAsync(std::move(version), ignoreLocal);
        EXPECT_TRUE(RunUntil([&] { return op->isDone(); }));
        return op;
    }
    template <class H>
    std::shared_ptr<H> Done(std::shared_ptr<H> h) {
        // EXPECT is used because ASSERT cannot return from a function with a result. A null handle
        // is reported and handed back as null.
        EXPECT_NE(h, nullptr);
        if (h != nullptr) {
            EXPECT_TRUE(RunUntil([&] { return h->isDone(); }));
        }
        return h;
    }
    static int32_t BundleCount(std::string_view name) {
        auto b = LumoAsset::AssetsInternal::bundles().Find(name);
        return b ? b->refCount() : -100;  // -100: not in the registry
    }
    // Gives -100 for an absent path, so a handle that is gone differs from one still present with
    // a count of 0.
    static int32_t HandleCount(std::string_view path) {
        auto h = LumoAsset::AssetsInternal::assets().Find(path);
        return h ? h->refCount() : -100;
    }
    std::string LocalDir() const { return persistent.str() + "/DLC"; }

    // gtest builds a new fixture object for each test, so no test shares these four folders with
    // another.
    Testing::TempFolder persistent{"reg-persist"}, content{"reg-content"}, server{"reg-server"},
        packaged{"reg-packaged"};
    std::shared_ptr<TestSetting> setting;
};

}  // namespace RegistryTesting
