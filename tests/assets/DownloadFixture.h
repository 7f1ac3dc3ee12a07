// Shared setup of the download and bundle tests: settings with test answers, a scripted web
// backend that the download system can be given, bundles written by our own writer and
// scrambled by the package's scramblers, and frame stepping against a loopback server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/AssetEncrypt.h"
#include "assets/AssetsHelper.h"
#include "assets/AssetsInternal.h"
#include "assets/DownLoaderSystem.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleReader.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/core/Application.h"
#include "tests/assets/AssetDataFixture.h"
#include "tests/common/TempFolder.h"

namespace DownloadTesting {

using Result = Engine::WebRequestResult;

// ---- settings ------------------------------------------------------------------------------
class TestSetting : public LumoAsset::AssetsSetting {
public:
    std::string base;  // bundle addresses are base + "/" + name
    bool alwaysWeb = true;
    bool caches = false;
    int32_t timeout = 30;
    int32_t retry = 3;
    int32_t cap = 30;

    std::string GetUrlByBundleName(std::string_view, std::string_view name) override {
        return base + "/" + std::string(name);
    }
    std::string GetUrlByBundleName(std::string_view, std::string_view, std::string_view name) override {
        return base + "/" + std::string(name);
    }
    bool GetCachesDownloadedBundles() override { return caches; }
    bool GetBundleAlwaysFromWebRequest() override { return alwaysWeb; }
    int32_t GetWebRequestRetryCount() override { return retry; }
    int32_t GetWebRequestTimeout() override { return timeout; }
    int32_t GetWebRequestCountAtSameTime() override { return cap; }
};

// ---- a scripted web backend ----------------------------------------------------------------
// One request the backend made; the test answers it and sees what the download did with it.
struct Call {
    std::string kind;  // "bytes", "file", "bundle"
    std::string url;
    std::string path;
    int32_t timeout = -1;
    int64_t maxLength = -1;
    uint32_t crc = 0;
    bool cache = false;
    bool sent = false;
    bool aborted = false;
    bool alive = true;  // the download still holds it
    Result result = Result::InProgress;
    std::string error;
    std::vector<uint8_t> data;
    Engine::Ref<Engine::AssetBundle> bundle;

    void Succeed(std::string body = {}) {
        data.assign(body.begin(), body.end());
        result = Result::Success;
    }
    void Fail(Result r, std::string why) {
        result = r;
        error = std::move(why);
    }
};

class FakeRequest final : public LumoAsset::DownLoadRequest {
public:
    explicit FakeRequest(std::shared_ptr<Call> c) : c_(std::move(c)) {}
    ~FakeRequest() override { c_->alive = false; }
    void SetTimeout(int32_t seconds) override { c_->timeout = seconds; }
    void SetMaxLength(int64_t bytes) override { c_->maxLength = bytes; }
    void Send() override { c_->sent = true; }
    void Abort() override {
        if (c_->result != Result::InProgress) return;
        c_->aborted = true;
        c_->Fail(Result::ConnectionError, "Request aborted");
    }
    bool isDone() override { return c_->result != Result::InProgress; }
    Result result() const override { return c_->result; }
    const std::string& error() const override { return c_->error; }
    float downloadProgress() const override { return c_->result == Result::Success ? 1.f : 0.25f; }
    std::vector<uint8_t> TakeData() override { return c_->data; }
    Engine::AssetBundle* bundle() const override { return c_->bundle.Get(); }

private:
    std::shared_ptr<Call> c_;
};

class FakeBackend final : public LumoAsset::WebBackend {
public:
    std::vector<std::shared_ptr<Call>> calls;  // in the order made

    std::unique_ptr<LumoAsset::DownLoadRequest> Get(const std::string& url) override { return Make("bytes", url); }
    std::unique_ptr<LumoAsset::DownLoadRequest> GetFile(const std::string& url, const std::string& path,
                                                        const LumoAsset::BundleCheck&) override {
        auto r = Make("file", url);
        calls.back()->path = path;
        return r;
    }
    std::unique_ptr<LumoAsset::DownLoadRequest> GetBundle(const std::string& url, bool cache, Engine::Hash128,
                                                          uint32_t crc, const LumoAsset::BundleCheck&) override {
        auto r = Make("bundle", url);
        calls.back()->cache = cache;
        calls.back()->crc = crc;
        return r;
    }

    // The requests of `url` that were made, oldest first.
    std::vector<std::shared_ptr<Call>> Of(const std::string& url) const {
        std::vector<std::shared_ptr<Call>> out;
        for (const auto& c : calls)
            if (c->url == url) out.push_back(c);
        return out;
    }
    std::shared_ptr<Call> Last(const std::string& url) const {
        auto all = Of(url);
        return all.empty() ? nullptr : all.back();
    }

private:
    std::unique_ptr<LumoAsset::DownLoadRequest> Make(const char* kind, const std::string& url) {
        auto c = std::make_shared<Call>();
        c->kind = kind;
        c->url = url;
        calls.push_back(c);
        return std::make_unique<FakeRequest>(c);
    }
};

// ---- bundles -------------------------------------------------------------------------------
// A stored bundle file and the manifest record that describes it.
struct BuiltBundle {
    std::vector<uint8_t> plain;   // the container (or the raw file)
    std::vector<uint8_t> stored;  // as written: scrambled
    LumoAsset::BundleData data;

    std::string storedText() const { return std::string(stored.begin(), stored.end()); }
};

// Bundles hold one text asset "Assets/<name>.txt" whose text is `payload`.
inline BuiltBundle BuildBundle(const std::string& name, int32_t code, const std::string& payload, bool raw = false,
                               LumoAsset::CompressType compress = LumoAsset::CompressType::LZ4) {
    BuiltBundle b;
    if (raw) {
        b.plain.assign(payload.begin(), payload.end());
    } else {
        Engine::BundleWriter w(name);
        w.Add("Assets/" + name + ".txt", std::string("TextAsset"),
              std::vector<uint8_t>(payload.begin(), payload.end()));
        b.plain = w.Finish();
        b.data.bundleCrc = Engine::BundleReader::OpenMemory(b.plain).reader->Crc();
    }
    std::unique_ptr<LumoAsset::IAssetEncrypt> e;
    if (code == 1) e = std::make_unique<LumoAsset::DefaultAssetStreamEncrypt>();
    else if (code == 3) e = std::make_unique<LumoAsset::OffsetAssetStreamEncrypt>();
    else e = std::make_unique<LumoAsset::NoneAssetStreamEncrypt>();
    b.stored = e->Encode(name, b.plain);
    b.data.bundleName = name;
    b.data.raw = raw;
    b.data.compress = compress;
    b.data.enCode = code;
    b.data.length = int64_t(b.stored.size());
    b.data.hash = LumoAsset::AssetsHelper::ToHashString(b.stored);
    b.data.bundleHash = LumoAsset::AssetsHelper::ToHashString(b.plain);
    return b;
}

inline std::string Payload(size_t size, int offset = 7) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char('a' + (i * 31 + offset) % 26);
    return s;
}

// ---- frames --------------------------------------------------------------------------------
// Runs frames (1 ms apart in real time, for servers on other threads) until `done`; false on time-out.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Testing::StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        Testing::StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A clean engine and package, a persistent folder of its own, and test settings installed.
class DownloadTest : public AssetDataTesting::AssetDataTest {
protected:
    void SetUp() override {
        AssetDataTesting::AssetDataTest::SetUp();
        Engine::Application::persistentDataPath(dir.str());
        setting = std::make_shared<TestSetting>();
    }
    void TearDown() override {
        Engine::AssetBundle::Reset();
        AssetDataTesting::AssetDataTest::TearDown();
    }
    void Install() { LumoAsset::AssetsInternal::SetAssetsSetting(setting); }

    Testing::TempFolder dir;
    std::shared_ptr<TestSetting> setting;
};

}  // namespace DownloadTesting
