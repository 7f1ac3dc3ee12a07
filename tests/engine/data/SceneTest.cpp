#include "engine/data/Scene.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TreeFixtures.h"
#include "engine/data/JsonCodec.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/TempFolder.h"

namespace Engine {
namespace {

using TreeTest::Linker;
using TreeTest::Log;
using TreeTest::Target;

// The first root's component points into the second root.
const char* kScene = R"({"roots": [
  {"id": 1, "name": "Main", "components": [{"id": 2, "type": "Linker", "data": {"target": 4}}]},
  {"id": 3, "name": "Other", "components": [{"id": 4, "type": "Target", "data": {"hp": 3, "buddy": 1}}]}
]})";

class SceneTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        old = Node::Create("Old");
        old->AddComponent<Target>();
        kept = Node::Create("Kept");
        Node::DontDestroyOnLoad(kept);
        Log().clear();
    }
    void WriteFile(const std::string& text) { std::ofstream(folder / "main.scene") << text; }

    Testing::TempFolder folder;
    Node* old = nullptr;
    Node* kept = nullptr;
};

TEST_F(SceneTest, SingleLoadReplacesTheSceneAndKeepsPersistentRoots) {
    WriteFile(kScene);
    Ref<Node> oldRef(old);
    std::vector<Node*> roots = Scene::LoadFile(folder / "main.scene");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(Node::Roots(), (std::vector<Node*>{kept, roots[0], roots[1]}));
    EXPECT_EQ(roots[0]->GetComponent<Linker>()->target.Get(), roots[1]->GetComponent<Target>());
    EXPECT_EQ(roots[1]->GetComponent<Target>()->buddy.Get(), roots[0]);
    EXPECT_FALSE(roots[0]->keptAcrossLoads());
    // The old scene is gone before the new one wakes.
    EXPECT_EQ(Log(), (std::vector<std::string>{"OnDestroy Old", "Awake Main target=Other", "Awake Other hp=3 buddy=Main",
                                               "OnEnable Other"}));

    // A second single load replaces these roots in turn.
    Ref<Node> first(roots[0]);
    Scene::LoadFile(folder / "main.scene");
    EXPECT_FALSE(first);
    EXPECT_EQ(Node::Roots().size(), 3u);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheCurrentScene) {
    std::vector<Node*> roots = Scene::Parse(kScene)->Load(SceneLoadMode::Additive);
    EXPECT_EQ(Node::Roots(), (std::vector<Node*>{old, kept, roots[0], roots[1]}));
}

TEST_F(SceneTest, BadScenesLeaveTheCurrentSceneAlone) {
    const char* bad[] = {
        R"({"roots": [{"name": "Main"}, {"name": "Broken", "components": [{"type": "Nope"}]}]})",
        R"({"roots": {}})",
        R"({"nodes": []})",
        R"([])",
        R"({"roots": [)",
    };
    for (const char* text : bad) {
        WriteFile(text);
        EXPECT_THROW(Scene::LoadFile(folder / "main.scene"), JsonError) << text;
        EXPECT_EQ(Node::Roots(), (std::vector<Node*>{old, kept})) << text;
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_THROW(Scene::LoadFile(folder / "missing.scene"), JsonError);
}

TEST_F(SceneTest, SnapshotOfRootsLoadsBackWithCrossReferences) {
    Node* a = Node::Create("A");
    Node* b = Node::Create("B");
    auto* target = b->AddComponent<Target>();
    target->hp = 8;
    a->AddComponent<Linker>()->target = target;
    auto scene = Scene::FromRoots({a, b});

    std::vector<Node*> roots = Scene::Parse(Dump(scene->json()))->Load();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "A");
    EXPECT_EQ(roots[1]->GetComponent<Target>()->hp, 8);
    EXPECT_EQ(roots[0]->GetComponent<Linker>()->target.Get(), roots[1]->GetComponent<Target>());
}

}  // namespace
}  // namespace Engine
