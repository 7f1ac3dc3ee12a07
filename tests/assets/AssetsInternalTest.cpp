// The registry's counting over packed content: handles per path, bundles per name, one bundle
// reference per handle reference, one dependency reference per bundle reference, auto-unload and
// the sweep, and counts that a re-initialisation cannot unbalance.
#include <gtest/gtest.h>

#include "tests/assets/RegistryFixture.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;

class AssetsInternalTest : public RegistryTest {};

// One scripted sequence per row: after each step the counts of the handle, its bundle and
// the dependency ("shared"). -100 means gone from the registry.
TEST_F(AssetsInternalTest, CountsFollowLoadsAndReleases) {
    Init();
    struct Step {
        const char* what;
        std::function<void()> run;
        int handle, bundle, dep;
    };
    const std::string p = "Assets/UI/Main.prefab";
    std::vector<Step> steps = {
        {"first load", [&] { Done(Assets::LoadAssetAsync(p)); }, 1, 1, 1},
        {"second load", [&] { Assets::LoadAsset(p); }, 2, 2, 2},
        {"sub-asset load reuses the handle", [&] { Assets::LoadSubAsset(p); }, 3, 3, 3},
        {"release", [&] { Assets::Release(p); }, 2, 2, 2},
        {"release by handle", [&] { Assets::Release(AssetsInternal::assets().Find(p)); }, 1, 1, 1},
        {"last release", [&] { Assets::Release(p); }, -100, -100, -100},
        {"release of nothing", [&] { Assets::Release(p); }, -100, -100, -100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(HandleCount(p), s.handle);
        EXPECT_EQ(BundleCount("ui"), s.bundle);
        EXPECT_EQ(BundleCount("shared"), s.dep);
    }
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
}

TEST_F(AssetsInternalTest, SameHandleWhateverTheLaterRequest) {
    Init();
    auto plain = Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));
    auto again = Assets::LoadSubAsset("Assets/Text/a.txt");  // a plain handle is not a SubAsset
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(Assets::LoadAsset("Assets\\Text\\a.txt"), plain);  // back slashes normalised
    EXPECT_EQ(HandleCount("Assets/Text/a.txt"), 3);
    // Release and the loaded query take the caller's exact path.
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets\\Text\\a.txt"));
    Assets::Release("Assets\\Text\\a.txt");
    EXPECT_EQ(HandleCount("Assets/Text/a.txt"), 3);
}

TEST_F(AssetsInternalTest, SharedBundleAndSharedDependency) {
    Init();
    auto a = Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));
    auto b = Done(Assets::LoadAssetAsync("Assets/Text/b.txt"));
    auto c = Done(Assets::LoadAssetAsync("Assets/Text/c.txt"));  // "more" depends on "shared"
    auto m = Done(Assets::LoadAssetAsync("Assets/UI/Main.prefab"));  // so does "ui"
    EXPECT_EQ(BundleCount("shared"), 4);
    Assets::Release(a);
    EXPECT_EQ(BundleCount("shared"), 3);
    Assets::Release(b);
    Assets::Release(c);
    EXPECT_EQ(BundleCount("more"), -100);
    EXPECT_EQ(BundleCount("shared"), 1);
    EXPECT_NE(Engine::AssetBundle::FindLoaded("shared"), nullptr);
    Assets::Release(m);
    EXPECT_EQ(BundleCount("shared"), -100);
    EXPECT_EQ(Engine::AssetBundle::FindLoaded("shared"), nullptr);
}

TEST_F(AssetsInternalTest, WithoutAutoUnloadTheSweepUnloadsZeroCountBundles) {
    setting->autoUnload = false;
    Init();
    auto c = Done(Assets::LoadAssetAsync("Assets/Text/c.txt"));
    std::shared_ptr<Bundle> more = AssetsInternal::bundles().Find("more");
    Assets::Release(c);
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Text/c.txt"));
    EXPECT_EQ(BundleCount("more"), 0);
    EXPECT_EQ(BundleCount("shared"), 0);

    auto again = Done(Assets::LoadAssetAsync("Assets/Text/c.txt"));  // reuses the loaded bundle
    EXPECT_EQ(AssetsInternal::bundles().Find("more"), more);
    EXPECT_EQ(BundleCount("more"), 1);
    Assets::UnloadBundles();  // nothing at 0
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 2);

    Assets::Release(again);
    Assets::UnloadBundles();
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    EXPECT_TRUE(more->unloaded());
}

TEST_F(AssetsInternalTest, UnknownPathIsLoggedAndCountsNothing) {
    Init();
    Engine::ConsoleCapture console;
    EXPECT_EQ(Assets::LoadAssetAsync("Assets/None\\x.txt"), nullptr);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Error),
              std::vector<std::string>{"Assets : Not Found Asset: Assets/None\\x.txt"});
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

TEST_F(AssetsInternalTest, FuzzySearchFindsPathsWithoutExtension) {
    setting->fuzzy = true;
    Init();
    auto h = Done(Assets::LoadAssetAsync("Assets/Text/a"));
    EXPECT_EQ(h->path(), "Assets/Text/a.txt");
    EXPECT_TRUE(Assets::GetIsAssetLoaded("Assets/Text/a.txt"));
}

TEST_F(AssetsInternalTest, SaveFlagIsOffWhileRequestsAreForced) {
    for (bool web : {true, false})
        for (bool save : {true, false}) {
            setting->alwaysWeb = web;
            setting->save = save;
            AssetsInternal::SetAssetsSetting(setting);
            EXPECT_EQ(AssetsInternal::GetSaveBytesWhenPlaying(), save && !web) << web << save;
        }
}

// A re-initialisation against content whose "ui" bundle lost its dependency: the held handle's
// bundle still releases the dependency it retained, and nothing is left behind.
TEST_F(AssetsInternalTest, ReleaseAfterReinitialisationWalksTheRetainedDependencies) {
    setting->alwaysWeb = true;
    Init();
    auto m = Done(Assets::LoadAssetAsync("Assets/UI/Main.prefab"));
    EXPECT_EQ(BundleCount("shared"), 1);

    std::string changed = kContent;
    changed.replace(changed.find(R"("dependencies": ["shared"], "assets": [
        {"path": "Assets/UI/Main.prefab")"), std::string(R"("dependencies": ["shared"], )").size(), "");
    changed.replace(changed.find("\"version\": \"1.0.0\""), 18, "\"version\": \"2.0.0\"");
    WriteContent(content.path(), changed);
    Pack();
    DownLoader::ClearQueue();  // byte downloads are reused per address
    auto op = Assets::InitAsync({}, false, true);
    ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
    ASSERT_FALSE(op->isErr()) << op->error();
    ASSERT_TRUE(AssetsInternal::GetBundleData("ui")->dependence.empty());

    Assets::LoadAsset("Assets/UI/Main.prefab");  // the held handle: one more of each it retained
    EXPECT_EQ(BundleCount("shared"), 2);
    Assets::Release(m);
    Assets::Release(m);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
}

// Downloads asked for before the settings wait while there is no cap; the settings start them.
TEST_F(AssetsInternalTest, DownloadsAskedBeforeTheSettingsStartOnceTheyAreInstalled) {
    auto init = Assets::InitAsync();
    auto list = AssetsInternal::DownloadBytes(packaged.str() + "/Android/remoteversion.buffer.bytes");
    Testing::StepFrames(5);
    EXPECT_FALSE(init->isDone());
    EXPECT_FALSE(list->isDone());
    Assets::SetAssetsSetting(setting);
    ASSERT_TRUE(RunUntil([&] { return init->isDone() && list->isDone(); }));
    EXPECT_FALSE(list->isErr()) << list->error();
    EXPECT_EQ(list->data.size(), fs::file_size(packaged / "Android/remoteversion.buffer.bytes"));
}

}  // namespace
