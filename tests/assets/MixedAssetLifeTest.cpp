// Life policies on the registry: the events a policy hears for the counting of one path, how the
// fan-out listener hands events to the policies added to it, and how policies come with the
// settings and go with Reset.
#include <gtest/gtest.h>

#include "assets/MixedAssetLife.h"
#include "tests/assets/RegistryFixture.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;
using Events = std::vector<std::string>;

// Writes one line per event: "<kind> <map> <name>[ <count>]".
class Recorder : public IAssetLife<AssetHandle>, public IAssetLife<Bundle> {
public:
    explicit Recorder(Events& out, std::string tag = {}) : out_(out), tag_(std::move(tag)) {}

    void OnAssetCreate(std::string_view path, const std::shared_ptr<AssetHandle>&) override {
        Put("create handle " + std::string(path));
    }
    void OnAssetRetain(const std::shared_ptr<AssetHandle>& h, int32_t count) override {
        Put("retain handle " + h->path() + " " + std::to_string(count));
    }
    void OnAssetRelease(const std::shared_ptr<AssetHandle>& h, int32_t count) override {
        Put("release handle " + h->path() + " " + std::to_string(count));
    }
    void OnAssetUnload(std::string_view path, const std::shared_ptr<AssetHandle>& h) override {
        Put("unload handle " + std::string(path) + (AssetsInternal::assets().Find(path) == h ? " (still in map)" : ""));
    }
    void OnAssetCreate(std::string_view name, const std::shared_ptr<Bundle>&) override {
        Put("create bundle " + std::string(name));
    }
    void OnAssetRetain(const std::shared_ptr<Bundle>& b, int32_t count) override {
        Put("retain bundle " + b->bundleName + " " + std::to_string(count));
    }
    void OnAssetRelease(const std::shared_ptr<Bundle>& b, int32_t count) override {
        Put("release bundle " + b->bundleName + " " + std::to_string(count));
    }
    void OnAssetUnload(std::string_view name, const std::shared_ptr<Bundle>& b) override {
        Put("unload bundle " + std::string(name) + (b->unloaded() ? "" : " (not unloaded)"));
    }

    std::function<void()> onEvent;  // runs after each line

private:
    void Put(std::string line) {
        out_.push_back(tag_ + line);
        if (onEvent) onEvent();
    }
    Events& out_;
    std::string tag_;
};

class BundleRecorder : public IAssetLife<Bundle> {
public:
    int events = 0;
    void OnAssetCreate(std::string_view, const std::shared_ptr<Bundle>&) override { ++events; }
    void OnAssetRetain(const std::shared_ptr<Bundle>&, int32_t) override { ++events; }
    void OnAssetRelease(const std::shared_ptr<Bundle>&, int32_t) override { ++events; }
    void OnAssetUnload(std::string_view, const std::shared_ptr<Bundle>&) override { ++events; }
};

class MixedAssetLifeTest : public RegistryTest {};

// Two loads and two releases of a path in "more", which depends on "shared".
TEST_F(MixedAssetLifeTest, CountingAsEvents) {
    Events events;
    setting->life = std::make_shared<Recorder>(events);
    Init();
    const std::string p = "Assets/Text/c.txt";
    Done(Assets::LoadAssetAsync(p));
    Assets::LoadAsset(p);
    Assets::Release(p);
    Assets::Release(p);
    const Events expected = {
        "create bundle shared", "retain bundle shared 1", "create bundle more", "retain bundle more 1",
        "create handle " + p,   "retain handle " + p + " 1",
        "retain handle " + p + " 2", "retain bundle shared 2", "retain bundle more 2",
        "release handle " + p + " 1", "release bundle more 1", "release bundle shared 1",
        "release handle " + p + " 0", "unload handle " + p, "release bundle more 0", "unload bundle more",
        "release bundle shared 0", "unload bundle shared",
    };
    EXPECT_EQ(events, expected);
}

// Policies hear events in the order they were added; one that listens to bundles only is left
// out of the handle list; an add or remove during an event changes who hears the rest of it.
TEST_F(MixedAssetLifeTest, FanOut) {
    Events events;
    auto first = std::make_shared<Recorder>(events, "1 ");
    auto second = std::make_shared<Recorder>(events, "2 ");
    auto late = std::make_shared<Recorder>(events, "3 ");
    auto bundlesOnly = std::make_shared<BundleRecorder>();
    MixedAssetLife mixed;
    mixed.AddLife(nullptr);
    mixed.AddLife(first);
    mixed.AddLife(bundlesOnly);
    EXPECT_EQ(mixed.assets.size(), 1u);
    EXPECT_EQ(mixed.bundles.size(), 2u);
    mixed.AddLife(second);

    Init();
    auto h = Done(Assets::LoadAssetAsync("Assets/Extra/d.txt"));
    ASSERT_NE(h, nullptr);
    first->onEvent = [&] {
        mixed.RemoveAssetLife(second);
        mixed.AddLife(late);
        first->onEvent = nullptr;
    };
    mixed.OnAssetRetain(std::shared_ptr<AssetHandle>(h), 7);
    EXPECT_EQ(events, (Events{"1 retain handle Assets/Extra/d.txt 7", "3 retain handle Assets/Extra/d.txt 7"}));

    mixed.RemoveAssetLife(bundlesOnly);
    mixed.RemoveAssetLife(late);
    EXPECT_EQ(mixed.bundles.size(), 1u);
    EXPECT_EQ(mixed.assets.size(), 1u);
}

// The registry holds the policy: settings replaced and freed leave it listed and alive, and
// Reset forgets it.
TEST_F(MixedAssetLifeTest, PoliciesOutliveTheirSettingsUntilReset) {
    auto bundles = std::make_shared<BundleRecorder>();
    setting->life = bundles;
    Init();
    setting = std::make_shared<TestSetting>();
    setting->base = packaged.str();
    std::weak_ptr<BundleRecorder> watch = bundles;
    bundles.reset();
    AssetsInternal::SetAssetsSetting(setting);
    ASSERT_FALSE(watch.expired());
    Assets::Release(Done(Assets::LoadAssetAsync("Assets/Extra/d.txt")));
    EXPECT_EQ(watch.lock()->events, 4);  // create, retain, release, unload

    ASSERT_NE(AssetsInternal::mixedlife(), nullptr);
    AssetsInternal::Reset();
    EXPECT_EQ(AssetsInternal::mixedlife(), nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(MixedAssetLifeTest, AddAndRemoveThroughTheRegistry) {
    Init();
    EXPECT_EQ(AssetsInternal::mixedlife(), nullptr);
    AssetsInternal::RemoveAssetLife(std::make_shared<BundleRecorder>());  // nothing to remove from
    auto bundles = std::make_shared<BundleRecorder>();
    AssetsInternal::AddAssetLife(bundles);
    Done(Assets::LoadAssetAsync("Assets/Extra/d.txt"));
    EXPECT_EQ(bundles->events, 2);
    AssetsInternal::RemoveAssetLife(bundles);
    Assets::Release("Assets/Extra/d.txt");
    EXPECT_EQ(bundles->events, 2);
}

}  // namespace
