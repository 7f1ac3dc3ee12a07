// Asset handles over packed bundles: kinds, values and sub-objects, progress, completion order,
// bundle failures, and a handle released while it still waits.
#include <gtest/gtest.h>

#include "assets/ManifestData.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/data/Template.h"
#include "tests/assets/RegistryFixture.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;

class AssetHandleTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        Init();
    }
};

TEST_F(AssetHandleTest, KindsFollowTheManifest) {
    struct Case {
        const char* path;
        bool sub;
        const char* kind;
    };
    for (const Case& c : std::vector<Case>{{"Assets/Scenes/Start.scene", false, "scene"},
                                           {"Assets/Project/HotAssembly/AOT.dll.bytes", true, "raw"},
                                           {"Assets/UI/icon.png", true, "sub"},
                                           {"Assets/Text/a.txt", false, "plain"}}) {
        SCOPED_TRACE(c.path);
        auto h = AssetsInternal::LoadAsset(c.path, c.sub, true, "Object");
        std::string kind = dynamic_cast<SceneAsset*>(h.get())  ? "scene"
                           : dynamic_cast<RawAsset*>(h.get()) ? "raw"
                           : dynamic_cast<SubAsset*>(h.get()) ? "sub"
                           : dynamic_cast<Asset*>(h.get())    ? "plain"
                                                              : "none";
        EXPECT_EQ(kind, c.kind);
    }
}

// A manifest that gives an asset of a raw bundle an object type: the bundle holds bytes, no
// objects, so every load of it ends with an error (an async one used to read its freed request).
TEST_F(AssetHandleTest, AnObjectTypeOnARawBundleEndsTheLoadWithAnError) {
    ResetAll();
    const std::string path = "Assets/Project/HotAssembly/AOT.dll.bytes";
    const fs::path file = packaged / "Android/manifest_base.buffer.bytes";
    const std::string bytes = ReadText(file);
    auto manifest = AssetsHelper::ReadBufferObject<ManifestData>(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    for (auto& asset : manifest.assets)
        if (asset->path == path) asset->type = AssetType::TextFile;
    const std::vector<uint8_t> damaged = AssetsHelper::WriteBufferObject(manifest).TakeBytes();
    Put(file, std::string_view(reinterpret_cast<const char*>(damaged.data()), damaged.size()));
    Init();
    for (bool async : {true, false}) {
        for (bool sub : {false, true}) {
            SCOPED_TRACE(std::string(async ? "async" : "sync") + (sub ? " sub" : ""));
            auto h = std::dynamic_pointer_cast<Asset>(Done(AssetsInternal::LoadAsset(path, sub, async, "Object")));
            ASSERT_NE(h, nullptr);
            EXPECT_TRUE(h->isErr());
            EXPECT_EQ(h->error(), "Can not Load Asset " + path + ": bundle code holds no objects");
            EXPECT_EQ(h->GetAsset<Engine::TextAsset>(), nullptr);
            Assets::Release(h);
            Testing::StepFrames(2);
        }
    }
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

TEST_F(AssetHandleTest, ValuesAndTypedQueries) {
    auto text = Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));
    ASSERT_NE(text->GetAsset<Engine::TextAsset>(), nullptr);
    EXPECT_EQ(text->GetAsset<Engine::TextAsset>()->text(), "text a");
    EXPECT_EQ(text->GetAsset<Engine::Sprite>(), nullptr);  // done, no error, not a sprite
    EXPECT_FALSE(text->isErr());
    EXPECT_EQ(*text->GetAssetType(), typeid(Engine::TextAsset));

    // A sprite kind asked for as the base type loads the sprite objects only (the texture is the
    // main object), synchronously from the loaded bundle.
    auto icon = Assets::LoadSubAsset("Assets/UI/icon.png");
    ASSERT_TRUE(icon->isDone());
    ASSERT_EQ(icon->allAssets().size(), 1u);
    EXPECT_NE(icon->GetSubAsset<Engine::Sprite>("icon"), nullptr);
    EXPECT_EQ(icon->GetSubAsset<Engine::Texture2D>("icon"), nullptr);  // named so, but not a texture
    EXPECT_EQ(icon->GetSubAssets<Engine::Sprite>().size(), 1u);
    EXPECT_NE(icon->GetAsset<Engine::Sprite>(), nullptr);

    // A sub-asset load of a type the object does not have: value none, no objects, no error.
    for (auto none : {Assets::LoadSubAssetAsync("Assets/Text/b.txt", "Sprite"),
                      Assets::LoadSubAsset("Assets/Text/c.txt", "Sprite")}) {
        SCOPED_TRACE(none->path());
        Done(none);
        EXPECT_FALSE(none->isErr());
        EXPECT_EQ(none->value(), nullptr);
        EXPECT_TRUE(none->allAssets().empty());
    }

    auto raw = Assets::LoadRawAssetAsync("Assets/Project/HotAssembly/AOT.dll.bytes");
    EXPECT_EQ(raw->GetAsset(), nullptr);
    Done(raw);
    ASSERT_NE(raw->GetAsset(), nullptr);
    EXPECT_EQ(std::string(raw->GetAsset()->bytes.begin(), raw->GetAsset()->bytes.end()), "aot module bytes");
    EXPECT_EQ(raw->GetAsset()->rawPath, LocalDir() + "/code");
}

TEST_F(AssetHandleTest, AsyncProgressAndOrderOfCompletion) {
    Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));  // "shared" is loaded now
    EXPECT_EQ(RuntimeAssetRequest::PooledCount(), 1u);   // its object request, back in the pool
    auto b = Assets::LoadAssetAsync("Assets/Text/b.txt");
    EXPECT_EQ(RuntimeAssetRequest::PooledCount(), 0u);   // taken again
    EXPECT_FLOAT_EQ(b->progress(), 0.5f);  // request made, not yet answered
    // Two handles waiting for one bundle complete in the order they were made.
    std::vector<std::string> order;
    auto first = Assets::LoadAsset("Assets/UI/Main.prefab");
    auto second = Assets::LoadAsset("Assets/Scenes/Start.scene");
    EXPECT_EQ(second, nullptr);  // a scene handle, not an Asset
    auto scene = std::dynamic_pointer_cast<SceneAsset>(AssetsInternal::assets().Find("Assets/Scenes/Start.scene"));
    first->AddCompleted([&](Operation&) { order.push_back("prefab"); });
    scene->AddCompleted([&](Operation&) { order.push_back("scene"); });
    EXPECT_FALSE(first->isDone());  // its bundle comes from a request
    ASSERT_TRUE(RunUntil([&] { return scene->isDone() && b->isDone(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"prefab", "scene"}));
    EXPECT_FLOAT_EQ(b->progress(), 1.f);
    EXPECT_EQ(RuntimeAssetRequest::PooledCount(), 1u);
    EXPECT_NE(first->GetAsset<Engine::Template>(), nullptr);

    Engine::SceneInstance opened = scene->LoadScene(Engine::SceneLoadMode::Additive);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.roots.at(0)->name(), "StartRoot");
    // Unloading through the facade wants the scene handle of that path, and releases it.
    EXPECT_EQ(Assets::UnloadSceneAsync("Assets/UI/Main.prefab"), nullptr);
    EXPECT_EQ(HandleCount("Assets/UI/Main.prefab"), 1);
    EXPECT_NE(Assets::UnloadSceneAsync("Assets/Scenes/Start.scene"), nullptr);
    EXPECT_FALSE(Assets::GetIsAssetLoaded("Assets/Scenes/Start.scene"));
    EXPECT_EQ(BundleCount("ui"), 1);  // the prefab's
}

TEST_F(AssetHandleTest, BundleFailureIsCopiedToEveryKind) {
    fs::remove(packaged / "Android/ui.bytes");
    fs::remove(packaged / "Android/code.bytes");
    auto scene = Done(Assets::LoadSceneAssetAsync("Assets/Scenes/Start.scene"));
    EXPECT_TRUE(scene->isErr());
    EXPECT_EQ(scene->error(), "Can not Load Bundle ui");
    EXPECT_EQ(scene->LoadSceneAsync(Engine::SceneLoadMode::Additive), nullptr);
    auto node = Done(Assets::LoadAssetAsync("Assets/UI/Main.prefab"));
    EXPECT_EQ(node->error(), "Can not Load Bundle ui");
    EXPECT_EQ(node->GetAssetType(), nullptr);
    auto raw = Done(Assets::LoadRawAsset("Assets/Project/HotAssembly/AOT.dll.bytes"));
    EXPECT_TRUE(raw->isErr());
    EXPECT_EQ(raw->GetAsset(), nullptr);
    // Failed handles still count and are released like any other.
    Assets::Release(scene);
    Assets::Release(node);
    Assets::Release(raw);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

// A handle released while its bundle still loads completes with an error at once, and the late
// bundle does not reach it.
TEST_F(AssetHandleTest, ReleasedWhileWaitingCompletesWithAnError) {
    auto h = Assets::LoadAssetAsync("Assets/Text/c.txt");
    ASSERT_FALSE(h->isDone());
    int completions = 0;
    h->AddCompleted([&](Operation&) { ++completions; });
    Assets::Release(h);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(h->error(), "Asset released before it was loaded: Assets/Text/c.txt");
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
    Testing::StepFrames(20);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(h->value(), nullptr);
    EXPECT_EQ(Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
}

// The error completion runs inside the release: a load of the path made from it gets a fresh
// handle that holds its bundle, and a release made from it finds nothing more to release.
TEST_F(AssetHandleTest, ReactionsToTheReleaseErrorKeepCountsSound) {
    const std::string p = "Assets/Text/c.txt";
    std::shared_ptr<Asset> reloaded;
    auto h = Assets::LoadAssetAsync(p);
    h->AddCompleted([&](Operation&) { reloaded = Assets::LoadAssetAsync(p); });
    Assets::Release(h);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded.get(), h.get());
    EXPECT_EQ(HandleCount(p), 1);
    EXPECT_EQ(BundleCount("more"), 1);
    EXPECT_EQ(BundleCount("shared"), 1);
    Done(reloaded);
    EXPECT_FALSE(reloaded->isErr()) << reloaded->error();
    EXPECT_NE(reloaded->GetAsset<Engine::TextAsset>(), nullptr);

    Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));  // another user of "shared"
    auto b = Assets::LoadAssetAsync("Assets/Text/b.txt");
    auto twice = Assets::LoadAssetAsync("Assets/UI/Main.prefab");  // "ui" is still loading
    ASSERT_FALSE(twice->isDone());
    twice->AddCompleted([&](Operation&) { Assets::Release("Assets/UI/Main.prefab"); });
    Assets::Release(twice);
    EXPECT_EQ(BundleCount("ui"), -100);
    EXPECT_EQ(BundleCount("shared"), 3);  // a.txt, b.txt and c.txt's bundle "more"
    Done(b);
    Assets::Release(b);
    Assets::Release("Assets/Text/a.txt");
    Assets::Release(reloaded);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

TEST_F(AssetHandleTest, LoadsWaitWhileTheLoopIsBusy) {
    Done(Assets::LoadAssetAsync("Assets/Text/a.txt"));
    setting->slice = 0;  // every update counts as busy
    Testing::StepFrame();
    auto b = Assets::LoadAsset("Assets/Text/b.txt");
    Testing::StepFrames(3);
    EXPECT_FALSE(b->isDone());
    setting->slice = INT64_MAX;
    ASSERT_TRUE(RunUntil([&] { return b->isDone(); }));
    EXPECT_NE(b->GetAsset<Engine::TextAsset>(), nullptr);
}

}  // namespace
