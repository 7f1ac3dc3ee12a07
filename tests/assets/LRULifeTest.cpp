// The size-budget policy over packed content: bundles "a" (two texts), "b", "c" and "big" with
// texts of known size, budgets made from their manifest lengths, loads through the facade and
// evictions seen as warnings and counts.
#include <gtest/gtest.h>

#include "assets/LRULife.h"
#include "tests/assets/RegistryFixture.h"

namespace {

using namespace LumoAsset;
using namespace RegistryTesting;
using Names = std::vector<std::string>;

const char* kLifeContent = R"({
  "version": "1.0.0",
  "packages": [{"name": "life", "bundles": [
    {"name": "a", "assets": [{"path": "Assets/a1.txt", "type": "TextFile"}, {"path": "Assets/a2.txt", "type": "TextFile"}]},
    {"name": "b", "assets": [{"path": "Assets/b1.txt", "type": "TextFile"}]},
    {"name": "c", "assets": [{"path": "Assets/c1.txt", "type": "TextFile"}]},
    {"name": "big", "assets": [{"path": "Assets/big1.txt", "type": "TextFile"}]}]}]})";

class LRULifeTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        Put(content.path() / "content.json", kLifeContent);
        for (const char* name : {"a1", "a2", "b1", "c1"}) Put(content.path() / "Assets" / (std::string(name) + ".txt"), std::string(1000, name[0]));
        Put(content.path() / "Assets/big1.txt", std::string(10000, 'g'));
        Pack();
    }
    static int64_t L(const std::string& bundle) { return AssetsInternal::GetBundleData(bundle)->length; }
    // Initialises with an LRU of `budget(lengths)`: the lengths are read from the manifest.
    void Start(const std::function<int64_t()>& budget) {
        AssetsInternal::SetAssetsSetting(setting);
        auto op = Assets::InitAsync();
        ASSERT_TRUE(RunUntil([&] { return op->isDone(); }));
        lru = std::make_shared<LRULife>(budget());
        AssetsInternal::AddAssetLife(lru);
    }
    std::shared_ptr<Asset> Load(const std::string& name) { return Done(Assets::LoadAssetAsync("Assets/" + name + ".txt")); }
    static int Count(const std::string& name) { return HandleCount("Assets/" + name + ".txt"); }
    Names Tracked() const { return Names(lru->list().begin(), lru->list().end()); }
    static std::string Warning(const std::string& bundle, const std::string& paths) {
        return "Assets : Unload Bundle " + bundle + " Cos Of Memory Size \n" + paths;
    }
    // Makes the bundles local files, so loads from them complete synchronously.
    void LocalBundles() {
        setting->alwaysWeb = false;
        fs::create_directories(LocalDir());
        for (const char* b : {"a", "b", "c", "big"})
            fs::copy_file(server / "Android/1.0.0" / b, LocalDir() + "/" + b, fs::copy_options::overwrite_existing);
    }

    std::shared_ptr<LRULife> lru;
};

TEST_F(LRULifeTest, TheSecondBundleOverBudgetEvictsTheFirst) {
    Start([] { return L("a") + L("b") - 1; });
    Load("a1");
    Load("a1");
    Load("a2");
    Engine::ConsoleCapture console;
    Load("b1");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Warning), (Names{Warning("a", "Assets/a1.txt,Assets/a2.txt")}));
    EXPECT_EQ(Count("a1"), 1);      // held twice: one reference less
    EXPECT_EQ(Count("a2"), -100);   // its last user: unloaded
    EXPECT_EQ(BundleCount("a"), 1);
    EXPECT_EQ(Tracked(), (Names{"b"}));
    EXPECT_EQ(lru->length, L("b"));
    EXPECT_FALSE(lru->work);
}

TEST_F(LRULifeTest, ARetainMovesTheBundleToTheTail) {
    Start([] { return L("a") + L("b") + L("c") - 1; });
    Load("a1");
    Load("b1");
    Load("a1");
    EXPECT_EQ(Tracked(), (Names{"b", "a"}));
    Load("c1");
    EXPECT_EQ(Count("b1"), -100);
    EXPECT_EQ(BundleCount("b"), -100);
    EXPECT_EQ(Count("a1"), 2);
    EXPECT_EQ(Tracked(), (Names{"a", "c"}));
}

// a + b + big is over budget by more than one bundle: each processed event evicts one. A new
// bundle brings two events, its creation and its first retain.
TEST_F(LRULifeTest, OneEvictionPerEvent) {
    Start([] { return L("a") + L("b") + 1; });
    Load("a1");
    Load("b1");
    Engine::ConsoleCapture console;
    Load("big1");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Warning),
              (Names{Warning("a", "Assets/a1.txt,Assets/a2.txt"), Warning("b", "Assets/b1.txt")}));
    EXPECT_EQ(Tracked(), (Names{"big"}));
    EXPECT_EQ(Count("a1"), -100);
    EXPECT_EQ(Count("b1"), -100);
    Load("big1");  // a retain: big alone is over budget
    EXPECT_TRUE(Tracked().empty());
    EXPECT_EQ(lru->length, 0);
    EXPECT_EQ(Count("big1"), 1);
}

// The bundle is evicted once its creation is processed, when its handle is still loading: the
// warning is written, the pending handle is not released and completes. The retain that
// follows the creation tracks the bundle afresh and evicts it again.
TEST_F(LRULifeTest, ASingleBundleOverBudgetSparesItsPendingHandle) {
    Start([] { return L("a") - 1; });
    Engine::ConsoleCapture console;
    auto h = Load("a1");
    EXPECT_FALSE(h->isErr()) << h->error();
    EXPECT_NE(h->GetAsset<Engine::TextAsset>(), nullptr);
    const std::string warning = Warning("a", "Assets/a1.txt,Assets/a2.txt");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Warning), (Names{warning, warning}));
    EXPECT_EQ(Count("a1"), 1);
    EXPECT_TRUE(Tracked().empty());
}

// a2 waits for a quieter update when b's creation evicts a: a1 (done) is released, a2 goes on.
TEST_F(LRULifeTest, AnEvictionWhileAHandleIsPending) {
    Start([] { return L("a") + L("b") - 1; });
    Load("a1");
    setting->slice = 0;  // every update counts as busy: handles wait, bundles go on
    Testing::StepFrame();
    auto a2 = Assets::LoadAssetAsync("Assets/a2.txt");
    auto b1 = Assets::LoadAssetAsync("Assets/b1.txt");
    ASSERT_TRUE(RunUntil([&] { return Tracked() == Names{"b"}; }));
    EXPECT_FALSE(a2->isDone());
    EXPECT_EQ(Count("a1"), -100);
    EXPECT_EQ(Count("a2"), 1);
    setting->slice = INT64_MAX;
    ASSERT_TRUE(RunUntil([&] { return a2->isDone() && b1->isDone(); }));
    EXPECT_NE(a2->GetAsset<Engine::TextAsset>(), nullptr);
    EXPECT_EQ(BundleCount("a"), 1);
}

// A bundle unloaded before it completed ends the worker's wait; later events are still handled.
TEST_F(LRULifeTest, ABundleReleasedWhileLoadingEndsTheWait) {
    Start([] { return L("b") + L("c") - 1; });
    auto a1 = Assets::LoadAssetAsync("Assets/a1.txt");
    EXPECT_TRUE(lru->work);  // waiting for a
    Assets::Release(a1);
    EXPECT_EQ(BundleCount("a"), -100);
    EXPECT_FALSE(lru->work);
    EXPECT_TRUE(Tracked().empty());
    Load("b1");
    Load("c1");
    EXPECT_EQ(Tracked(), (Names{"c"}));
    EXPECT_EQ(Count("b1"), -100);
    EXPECT_EQ(lru->length, L("c"));
}

// Bundles from local files complete inside the load, so the eviction runs inside it too.
TEST_F(LRULifeTest, AnEvictionInsideASynchronousLoadKeepsTheCounts) {
    LocalBundles();
    Start([] { return L("a") + L("b") - 1; });
    auto a1 = Assets::LoadAsset("Assets/a1.txt");
    ASSERT_TRUE(a1->isDone());
    auto b1 = Assets::LoadAsset("Assets/b1.txt");
    EXPECT_EQ(Count("a1"), -100);
    EXPECT_EQ(BundleCount("a"), -100);
    EXPECT_EQ(Count("b1"), 1);
    EXPECT_EQ(BundleCount("b"), 1);
    // Over budget on its own: evicted at its creation, before its handle exists.
    auto big = Assets::LoadAsset("Assets/big1.txt");
    EXPECT_EQ(Count("big1"), 1);
    EXPECT_EQ(BundleCount("big"), 1);
    EXPECT_EQ(Count("b1"), -100);  // the head went first
    Settle();
    Assets::Release(b1);  // released by the eviction already: nothing
    Assets::Release(big);
    EXPECT_EQ(AssetsInternal::GetLoadedBundleCount(), 0);
}

TEST_F(LRULifeTest, EventsWhileNotPlayingAreDropped) {
    LocalBundles();
    Start([] { return L("a") + L("b"); });
    Engine::Application::isPlaying(false);
    Assets::LoadAsset("Assets/a1.txt");
    EXPECT_TRUE(Tracked().empty());
    Engine::Application::isPlaying(true);
    Load("b1");
    Load("a1");  // a retain: tracked from here
    EXPECT_EQ(Tracked(), (Names{"b", "a"}));
    EXPECT_EQ(Count("a1"), 2);
}

// A handle policy whose unload listener removes the LRU, as game code dropping its budget when
// a screen's assets go would: the registry held the last reference, so the LRU goes while the
// completion of b's bundle, which evicted a, is still running.
TEST_F(LRULifeTest, RemovedByAnUnloadListenerDuringItsEviction) {
    class Remover final : public IAssetLife<AssetHandle> {
    public:
        std::weak_ptr<LRULife> lru;
        int removed = 0;
        void OnAssetCreate(std::string_view, const std::shared_ptr<AssetHandle>&) override {}
        void OnAssetRetain(const std::shared_ptr<AssetHandle>&, int32_t) override {}
        void OnAssetRelease(const std::shared_ptr<AssetHandle>&, int32_t) override {}
        void OnAssetUnload(std::string_view, const std::shared_ptr<AssetHandle>&) override {
            if (std::shared_ptr<LRULife> life = lru.lock()) {
                AssetsInternal::RemoveAssetLife(life);
                ++removed;
            }
        }
    };
    Start([] { return L("a") + L("b") - 1; });
    auto remover = std::make_shared<Remover>();
    remover->lru = lru;
    AssetsInternal::AddAssetLife(remover);
    std::weak_ptr<LRULife> watched = lru;
    lru.reset();
    Load("a1");
    Engine::ConsoleCapture console;
    auto b1 = Load("b1");
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Warning), (Names{Warning("a", "Assets/a1.txt,Assets/a2.txt")}));
    EXPECT_EQ(remover->removed, 1);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(Count("a1"), -100);
    EXPECT_FALSE(b1->isErr()) << b1->error();
    EXPECT_EQ(Count("b1"), 1);
    Load("c1");  // no policy left to evict
    EXPECT_EQ(Count("b1"), 1);
}

// A bundle that the current manifest lacks warns and releases nothing.
TEST_F(LRULifeTest, ABundleTheManifestLacks) {
    Start([] { return int64_t(0); });
    BundleData data;
    data.bundleName = "gone";
    Bundle stray(BundleLoadArgs(data, false, nullptr));
    Engine::ConsoleCapture console;
    LRULife::ReleaseBundle(stray);
    EXPECT_EQ(console.Texts(Engine::ConsoleChannel::Warning), (Names{Warning("gone", "")}));
}

}  // namespace
