/*
 * Builds small bundles in memory and checks how they open, hand out objects and scenes, and
 * unload. Most tests take their bundle from Sample(), which mixes good entries with a broken one
 * and one whose type has no loader, and read the captured console to tell a silent miss from a
 * reported failure. Loaded bundles and registered loaders are shared by the whole process, so the
 * fixture resets them around each test. Asynchronous requests finish only when a test steps a
 * frame.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetObjects.h"
#include "engine/bundle/BundleWriter.h"
#include "engine/bundle/ObjectLoaders.h"
#include "engine/core/Console.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Scene.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/TempFolder.h"

using namespace Engine;

namespace {

// Data type stored in the sample bundle. Its defaults differ from the stored values (level 1
// against 5), so a field that was not read would show.
struct LevelConfig : DataAsset {
  int32_t level = 1;
  std::string title;
};
ENGINE_TYPE(LevelConfig, DataAsset) { type.Field("level", &LevelConfig::level).Field("title", &LevelConfig::title); }

// Copies the characters alone, with no terminating zero, so "hello" is stored as 5 bytes.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Loads the scene "Level1" additively from its OnDestroy, once armed.
struct LoadSceneOnDestroy : Component {
  // Static because the component is created from the scene's stored form, so a test has no
  // instance to set up beforehand.
  static inline bool armed = false;
  static inline SceneInstance loaded;
  void OnDestroy() override {
    if (!armed) return;
    // Disarming before the load makes the callback act once, even if other instances are destroyed
    // later. LoaderSceneJson also destroys an instance, which must not load anything.
    armed = false;
    loaded = AssetBundle::LoadScene("Level1", SceneLoadMode::Additive);
  }
};
ENGINE_TYPE(LoadSceneOnDestroy, Component) {}

// Starts each test with no bundle loaded, which matters because nearly all of them open one under
// the same name, "sample".
class AssetBundleTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AssetBundle::Reset();
  }
  void TearDown() override {
    AssetBundle::Reset();
    // Removes the AudioClip loader that one test registers, as the others rely on that type having
    // none.
    ObjectLoaders::Reset();
    EngineTest::TearDown();
  }

  // A template of one node "Hero" and a scene of two roots, in their stored forms.
  static std::string TemplateJson() {
    // The stored form is taken from a live node, which is destroyed again so that it does not
    // count among the roots a test looks at.
    Node* hero = Node::Create("Hero");
    std::string text = Dump(Template::FromNode(*hero)->json());
    Object::Destroy(hero);
    return text;
  }
  static std::string SceneJson() {
    Node* a = Node::Create("RootA");
    Node* b = Node::Create("RootB");
    std::string text = Dump(Scene::FromRoots({a, b})->json());
    Object::Destroy(a);
    Object::Destroy(b);
    return text;
  }

  // A scene whose single root carries LoadSceneOnDestroy, so that unloading it runs code in the
  // middle of the unload.
  static std::string LoaderSceneJson() {
    Node* root = Node::Create("Loader");
    root->AddComponent<LoadSceneOnDestroy>();
    std::string text = Dump(Scene::FromRoots({root})->json());
    Object::Destroy(root);
    return text;
  }

  // Builds the bundle used by most tests. The order of the Add calls is the order GetAllAssetNames
  // reports, and a different `name` gives a second bundle that can be loaded beside the first.
  std::vector<uint8_t> Sample(const std::string& name = "sample") {
    BundleWriter w(name);
    w.Add("Assets/Text/readme.txt", "TextAsset", Bytes("hello"));
    uint32_t tex = w.Add("Assets/UI/icons.png", "Texture2D", PixelSize{64, 32}.Encode());
    // The value returned by Add ties the sprites to their texture. They have no path of their own
    // and are reached through "Assets/UI/icons.png".
    w.AddSub(tex, "icon_a", "Sprite", PixelSize{16, 16}.Encode());
    w.AddSub(tex, "icon_b", "Sprite", PixelSize{8, 8}.Encode());
    w.Add("Assets/Data/level.asset", "LevelConfig", Bytes(R"({"type":"LevelConfig","data":{"level":5,"title":"Cave"}})"));
    w.Add("Assets/Prefabs/Hero.prefab", "Template", Bytes(TemplateJson()));
    w.Add("Assets/Scenes/Level1.scene", "Scene", Bytes(SceneJson()));
    w.Add("Assets/Scenes/Loader.scene", "Scene", Bytes(LoaderSceneJson()));
    w.Add("Assets/Broken.prefab", "Template", Bytes("{not json"));
    // This bundle is also used to check a type without a loader. The 8 bytes only have to reach a
    // loader unchanged, not decode.
    w.Add("Assets/Sound/hit.wav", "AudioClip", Bytes("RIFF...."));
    return w.Finish();
  }
  ConsoleCapture console;
};

TEST_F(AssetBundleTest, LoadsObjectsByNameAndType) {
  AssetBundle* b = AssetBundle::LoadFromMemory(Sample());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bundleName(), "sample");
  // Scenes are listed separately, and the two sprites do not appear because they are sub-objects.
  EXPECT_EQ(b->GetAllAssetNames(),
            (std::vector<std::string>{"Assets/Text/readme.txt", "Assets/UI/icons.png", "Assets/Data/level.asset",
                                      "Assets/Prefabs/Hero.prefab", "Assets/Broken.prefab", "Assets/Sound/hit.wav"}));
  EXPECT_EQ(b->GetAllScenePaths(), (std::vector<std::string>{"Assets/Scenes/Level1.scene", "Assets/Scenes/Loader.scene"}));

  auto* text = dynamic_cast<TextAsset*>(b->LoadAsset("Assets/Text/readme.txt", "TextAsset"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hello");
  EXPECT_EQ(text->name(), "readme");
  // Asking by a base type finds the object already made for the exact type, so both calls give one
  // pointer.
  EXPECT_EQ(b->LoadAsset("Assets/Text/readme.txt", "Object"), text);  // loaded once

  // Asking a texture for a sprite gives its first sprite sub-object.
  auto* sprite = dynamic_cast<Sprite*>(b->LoadAsset("Assets/UI/icons.png", "Sprite"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name(), "icon_a");
  EXPECT_EQ(sprite->width(), 16u);
  // Any object fits "Object", so this gives the texture itself and not its first sprite.
  auto* texture = dynamic_cast<Texture2D*>(b->LoadAsset("Assets/UI/icons.png", "Object"));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->height(), 32u);

  // A request by base type matches a derived one: LevelConfig is found as a DataAsset.
  auto* level = dynamic_cast<LevelConfig*>(b->LoadAsset("Assets/Data/level.asset", "DataAsset"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->level, 5);
  EXPECT_EQ(level->title, "Cave");

  auto* hero = dynamic_cast<Template*>(b->LoadAsset("Assets/Prefabs/Hero.prefab", "Template"));
  ASSERT_NE(hero, nullptr);
  Node* copy = hero->Instantiate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Hero");

  // Wrong type, missing name, scene entries, no loader: none.
  EXPECT_EQ(b->LoadAsset("Assets/Data/level.asset", "TextAsset"), nullptr);
  EXPECT_EQ(b->LoadAsset("Assets/Missing.txt", "Object"), nullptr);
  EXPECT_EQ(b->LoadAsset("Assets/Scenes/Level1.scene", "Object"), nullptr);
  // The three misses above are silent. Only the two entries below, which exist and match the
  // requested type but cannot be made, log an error each.
  EXPECT_TRUE(console.Texts(ConsoleChannel::Error).empty());
  EXPECT_EQ(b->LoadAsset("Assets/Broken.prefab", "Template"), nullptr);
  EXPECT_EQ(b->LoadAsset("Assets/Sound/hit.wav", "AudioClip"), nullptr);
  auto errors = console.Texts(ConsoleChannel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("cannot load 'Assets/Broken.prefab'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no loader for object type 'AudioClip'"), std::string::npos) << errors[1];
}

TEST_F(AssetBundleTest, SubAssetsInStoredOrderFilteredByType) {
  AssetBundle* b = AssetBundle::LoadFromMemory(Sample());
  ASSERT_NE(b, nullptr);
  auto names = [](const std::vector<Object*>& objs) {
    std::vector<std::string> out;
    for (Object* o : objs) out.push_back(o->name());
    return out;
  };
  // The main object comes first when it fits the requested type, then its sub-objects.
  EXPECT_EQ(names(b->LoadAssetWithSubAssets("Assets/UI/icons.png", "Object")),
            (std::vector<std::string>{"icons", "icon_a", "icon_b"}));
  EXPECT_EQ(names(b->LoadAssetWithSubAssets("Assets/UI/icons.png", "Sprite")),
            (std::vector<std::string>{"icon_a", "icon_b"}));
  EXPECT_TRUE(b->LoadAssetWithSubAssets("Assets/UI/icons.png", "TextAsset").empty());
  EXPECT_TRUE(b->LoadAssetWithSubAssets("nothing", "Object").empty());
}

TEST_F(AssetBundleTest, ExternalLoaderRegistration) {
  struct Clip : Object {
    explicit Clip(std::string n, size_t size) : Object(std::move(n)), bytes(size) {}
    size_t bytes;
  };
  // The loader receives the entry's raw bytes and returns either an object or an error. The empty
  // second member means no error.
  ObjectLoaders::Register("AudioClip", "Object", [](const std::string& name, std::vector<uint8_t>&& bytes,
                                                    const AssetResolver&) {
    return ObjectLoadResult{std::make_unique<Clip>(name, bytes.size()), {}};
  });
  AssetBundle* b = AssetBundle::LoadFromMemory(Sample());
  ASSERT_NE(b, nullptr);
  auto* clip = dynamic_cast<Clip*>(b->LoadAsset("Assets/Sound/hit.wav", "AudioClip"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->bytes, 8u);
}

TEST_F(AssetBundleTest, ANameLoadsOnceAtATime) {
  AssetBundle* first = AssetBundle::LoadFromMemory(Sample());
  ASSERT_NE(first, nullptr);
  // The bundle's name decides, not its bytes: the same content loads below under the name "other".
  EXPECT_EQ(AssetBundle::LoadFromMemory(Sample()), nullptr);
  EXPECT_EQ(console.Texts(ConsoleChannel::Error),
            std::vector<std::string>{"Cannot load bundle 'sample': a bundle with that name is already loaded"});
  EXPECT_NE(AssetBundle::LoadFromMemory(Sample("other")), nullptr);
  EXPECT_EQ(AssetBundle::FindLoaded("sample"), first);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);

  // Ref does not keep the bundle alive. It reads as none once the bundle is unloaded, where the
  // raw pointer `first` would dangle.
  Ref<AssetBundle> handle(first);
  first->Unload(false);
  EXPECT_FALSE(handle);
  EXPECT_EQ(AssetBundle::FindLoaded("sample"), nullptr);
  // Unloading frees the name at once, with no frame step in between.
  EXPECT_NE(AssetBundle::LoadFromMemory(Sample()), nullptr);
}

TEST_F(AssetBundleTest, UnloadWithOrWithoutObjects) {
  // The second pass opens the same name again, so it also depends on the first pass having
  // unloaded it.
  for (bool all : {true, false}) {
    SCOPED_TRACE(all);
    AssetBundle* b = AssetBundle::LoadFromMemory(Sample());
    ASSERT_NE(b, nullptr);
    Ref<Object> text(b->LoadAsset("Assets/Text/readme.txt", "Object"));
    Ref<Object> sprite(b->LoadAsset("Assets/UI/icons.png", "Sprite"));
    b->Unload(all);
    EXPECT_EQ(static_cast<bool>(text), !all);
    EXPECT_EQ(static_cast<bool>(sprite), !all);
    // Objects are checked again after two frames, so one that was merely waiting to be destroyed
    // would be caught.
    Testing::StepFrames(2);
    EXPECT_EQ(static_cast<bool>(text), !all);
  }
}

TEST_F(AssetBundleTest, FailedOpensReturnNone) {
  Testing::TempFolder dir;
  std::vector<uint8_t> bytes = Sample();
  std::ofstream(dir / "s.bundle", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  AssetBundle* good = AssetBundle::LoadFromFile((dir / "s.bundle").string());
  ASSERT_NE(good, nullptr);
  uint32_t crc = good->crc();
  // Unloading frees the name, so the failures below cannot come from a duplicate.
  good->Unload(true);

  // Flipping the lowest bit always gives a different checksum, so the file is intact but does not
  // match the expected value.
  EXPECT_EQ(AssetBundle::LoadFromFile((dir / "s.bundle").string(), crc ^ 1), nullptr);
  bytes.resize(bytes.size() / 2);
  EXPECT_EQ(AssetBundle::LoadFromMemory(bytes), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromFile((dir / "missing").string()), nullptr);
  EXPECT_EQ(console.Texts(ConsoleChannel::Error).size(), 3u);
  // The same file opens with its true checksum, and the failed attempts have not left the name
  // taken.
  EXPECT_NE(AssetBundle::LoadFromFile((dir / "s.bundle").string(), crc), nullptr);
}

TEST_F(AssetBundleTest, AsyncLoadsCompleteInALaterFrame) {
  auto open = AssetBundle::LoadFromMemoryAsync(Sample());
  int completions = 0;
  open->OnCompleted([&] { ++completions; });
  EXPECT_FALSE(open->isDone());
  // Reading the result early throws instead of waiting for the load.
  EXPECT_THROW(open->GetResult(), std::logic_error);
  Testing::StepFrame();
  ASSERT_TRUE(open->isDone());
  EXPECT_EQ(completions, 1);
  AssetBundle* b = open->assetBundle();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(open->error().empty());

  auto one = b->LoadAssetAsync("Assets/UI/icons.png", "Sprite");
  // Both requests are started before the step, and one frame completes the two of them.
  auto all = b->LoadAssetWithSubAssetsAsync("Assets/UI/icons.png", "Object");
  EXPECT_FALSE(one->isDone());
  Testing::StepFrame();
  ASSERT_TRUE(one->isDone() && all->isDone());
  ASSERT_NE(one->asset(), nullptr);
  EXPECT_EQ(one->asset()->name(), "icon_a");
  EXPECT_EQ(all->allAssets().size(), 3u);

  // A load pending when its bundle unloads completes with an error; a duplicate open fails.
  auto late = b->LoadAssetAsync("Assets/Text/readme.txt", "Object");
  // Requested while "sample" is still loaded. The name is checked when the request runs, not here.
  auto duplicate = AssetBundle::LoadFromMemoryAsync(Sample());
  b->Unload(true);
  // Runs after `duplicate`, which has taken the freed name by then, so this is the one that fails.
  auto reopened = AssetBundle::LoadFromMemoryAsync(Sample());
  Testing::StepFrame();
  EXPECT_TRUE(late->isDone());
  EXPECT_EQ(late->asset(), nullptr);
  EXPECT_FALSE(late->error().empty());
  EXPECT_NE(duplicate->assetBundle(), nullptr);  // the unload ran first, so this one opened
  EXPECT_EQ(reopened->assetBundle(), nullptr);
  EXPECT_FALSE(reopened->error().empty());
}

TEST_F(AssetBundleTest, AsyncOpenStartedInsideAFrameWaitsForTheNext) {
  std::shared_ptr<AssetBundleCreateRequest> open;
  Host::AddPump([&] {
    // The pump runs inside the frame, and the check on `open` makes it start a single request in
    // the first one. Finishing it in that same frame would make the delay depend on where the call
    // was made.
    if (!open) open = AssetBundle::LoadFromMemoryAsync(Sample());
  });
  Testing::StepFrame();
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->isDone());
  Testing::StepFrame();
  EXPECT_TRUE(open->isDone());
}

TEST_F(AssetBundleTest, ScenesLoadAsRootsAndUnload) {
  ASSERT_NE(AssetBundle::LoadFromMemory(Sample()), nullptr);
  SceneInstance scene = AssetBundle::LoadScene("Level1");
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene.roots.size(), 2u);
  EXPECT_EQ(scene.roots[0]->name(), "RootA");
  EXPECT_EQ(Node::Roots().size(), 2u);

  // A scene can be named by its full path or, as above, by its short name. Additive loading keeps
  // the first two roots, which makes four.
  auto additive = AssetBundle::LoadSceneAsync("Assets/Scenes/Level1.scene", SceneLoadMode::Additive);
  Testing::StepFrame();
  ASSERT_TRUE(additive->isDone());
  EXPECT_TRUE(additive->error().empty());
  EXPECT_EQ(Node::Roots().size(), 4u);

  // One unload by name removes both loaded copies of the scene, so all four roots go.
  auto unload = AssetBundle::UnloadSceneAsync("Level1");
  Testing::StepFrame();
  EXPECT_TRUE(unload->isDone() && unload->error().empty());
  EXPECT_FALSE(scene.roots[0]);
  EXPECT_TRUE(Node::Roots().empty());

  auto again = AssetBundle::UnloadSceneAsync("Level1");
  Testing::StepFrame();
  // Unloading a scene that is not loaded still completes, and the reason is in the request's
  // error.
  EXPECT_EQ(again->error(), "Scene 'Level1' is not loaded");
  EXPECT_FALSE(AssetBundle::LoadScene("Nowhere"));
  EXPECT_EQ(console.Texts(ConsoleChannel::Error).back(), "Scene 'Nowhere' is not in any loaded bundle");
}

// A scene loaded by a destroy callback of the unload is tracked like any other and unloads later.
TEST_F(AssetBundleTest, SceneLoadedWhileAnotherUnloadsStaysTracked) {
  ASSERT_NE(AssetBundle::LoadFromMemory(Sample()), nullptr);
  ASSERT_TRUE(AssetBundle::LoadScene("Loader"));
  // Armed only once the scene is in place, so the callback fires for the unload below.
  LoadSceneOnDestroy::armed = true;
  auto unload = AssetBundle::UnloadSceneAsync("Loader");
  Testing::StepFrame();
  EXPECT_TRUE(unload->isDone() && unload->error().empty());
  ASSERT_TRUE(LoadSceneOnDestroy::loaded);
  // The new scene's root must survive the unload that was running when it was created.
  EXPECT_TRUE(LoadSceneOnDestroy::loaded.roots[0]);

  auto level = AssetBundle::UnloadSceneAsync("Level1");
  Testing::StepFrame();
  EXPECT_TRUE(level->error().empty()) << level->error();
  EXPECT_FALSE(LoadSceneOnDestroy::loaded.roots[0]);
  // The handles are static and would otherwise carry over into later tests.
  LoadSceneOnDestroy::loaded = {};
}

}  // namespace
