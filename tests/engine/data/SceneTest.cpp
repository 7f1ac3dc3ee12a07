/*
 * Loads scenes of several root nodes from files and from text, and checks which roots exist
 * afterwards, in what order, and what the components logged. The fixture starts each test with an
 * ordinary root and a persistent one. A single load must replace the first and keep the second, an
 * additive load keeps both, and a failed load changes neither. The remaining tests cover
 * references between roots, very deep trees, paths that are not regular files, and a snapshot that
 * is dumped, parsed and loaded again.
 */
#include "engine/data/Scene.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // The base fixture is set up before any node is made. The log is cleared last, so a test sees
    // only what happens after this setup.
    void SetUp() override {
        EngineTest::SetUp();
        old = Node::Create("Old");
        old->AddComponent<Target>();
        kept = Node::Create("Kept");
        Node::DontDestroyOnLoad(kept);
        Log().clear();
    }
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before a load opens it.
    void WriteFile(const std::string& text) { std::ofstream(folder / "main.scene") << text; }

    Testing::TempFolder folder;
    Node* old = nullptr;
    Node* kept = nullptr;
};

TEST_F(SceneTest, SingleLoadReplacesTheSceneAndKeepsPersistentRoots) {
    WriteFile(kScene);
    // Tells whether the node is still there: a Ref reads as none once its object is destroyed,
    // while the raw pointer would not change.
    Ref<Node> oldRef(old);
    std::vector<Node*> roots = Scene::LoadFile(folder / "main.scene");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(Testing::NodeVector(Node::Roots()), (std::vector<Node*>{kept, roots[0], roots[1]}));
    // The two roots point at each other: component 2 in the first names component 4 in the second,
    // whose buddy is node 1. This works only if ids are resolved over the whole scene and not root
    // by root.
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
    // The persistent root and the two new ones. Five would mean that the first load's roots had
    // stayed.
    EXPECT_EQ(Node::Roots().size(), 3u);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheCurrentScene) {
    std::vector<Node*> roots = Scene::Parse(kScene)->Load(SceneLoadMode::Additive);
    EXPECT_EQ(Testing::NodeVector(Node::Roots()), (std::vector<Node*>{old, kept, roots[0], roots[1]}));
}

TEST_F(SceneTest, BadScenesLeaveTheCurrentSceneAlone) {
    // The first document has a good root before the broken one, so the current scene may not be
    // touched until the whole new one has been made. The others fail on their shape or on cut-off
    // text.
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
        EXPECT_EQ(Testing::NodeVector(Node::Roots()), (std::vector<Node*>{old, kept})) << text;
    }
    // No OnDestroy for the old root and no Awake from a half-made new one.
    EXPECT_TRUE(Log().empty());
    EXPECT_THROW(Scene::LoadFile(folder / "missing.scene"), JsonError);
}

// Depth is bounded neither by the call stack nor by memory per level: 20,000 nested children,
// and 4,000 levels of long names (each level kept its whole path before: gigabytes).
TEST_F(SceneTest, DeepAndLongNamedTreesLoadAndGo) {
    struct Case {
        size_t depth;
        size_t nameLength;
    };
    for (const Case c : {Case{20000, 1}, Case{4000, 4096}}) {
        // Builds the text front to back: one loop opens the nodes, with the leaf inside the
        // innermost, and a second loop closes them. Depth 2 gives a, then b, then Leaf, so the
        // leaf is "depth" steps below the root, which the walk further down relies on.
        std::string text = R"({"roots": [)";
        for (size_t i = 0; i < c.depth; ++i) {
            text += R"({"name": ")" + std::string(c.nameLength, char('a' + i % 26)) + R"(", "children": [)";
            if (i + 1 == c.depth) text += R"({"name": "Leaf", "components": [{"type": "Target", "data": {"hp": 7}}]})";
        }
        for (size_t i = 0; i < c.depth; ++i) text += "]}";
        text += "]}";
        WriteFile(text);

        std::vector<Node*> roots = Scene::LoadFile(folder / "main.scene");
        ASSERT_EQ(roots.size(), 1u) << c.depth;
        Node* node = roots[0];
        for (size_t i = 0; i < c.depth; ++i) {
            ASSERT_EQ(node->childCount(), 1u) << i;
            node = node->children()[0];
        }
        EXPECT_EQ(node->name(), "Leaf");
        ASSERT_NE(node->GetComponent<Target>(), nullptr);
        EXPECT_EQ(node->GetComponent<Target>()->hp, 7);
        EXPECT_TRUE(node->activeInHierarchy());
        // Switching off the top has to reach the leaf, however deep it lies.
        roots[0]->SetActive(false);
        EXPECT_FALSE(node->activeInHierarchy());
        Ref<Node> leaf(node);
        Object::Destroy(roots[0]);
        EXPECT_FALSE(leaf);
        Log().clear();
    }
}

// A FIFO (or any file that is not a regular one) under the scene's name is an error at once,
// never a wait for a writer.
TEST_F(SceneTest, ASceneThatIsNotARegularFileIsAnError) {
    // Opening a FIFO for reading normally blocks until a writer appears. None does here, so a load
    // that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.scene").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((folder / "dir.scene").c_str(), 0700), 0);
    for (const char* name : {"fifo.scene", "dir.scene"}) {
        try {
            Scene::LoadFile(folder / name);
            ADD_FAILURE() << name;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find("Not a regular file"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Testing::NodeVector(Node::Roots()), (std::vector<Node*>{old, kept}));
}

TEST_F(SceneTest, SnapshotOfRootsLoadsBackWithCrossReferences) {
    Node* a = Node::Create("A");
    Node* b = Node::Create("B");
    auto* target = b->AddComponent<Target>();
    target->hp = 8;
    a->AddComponent<Linker>()->target = target;
    // The link runs from a component in A to one in B, so the snapshot must number both trees
    // together. Separate ids for each root could not express it.
    auto scene = Scene::FromRoots({a, b});

    std::vector<Node*> roots = Scene::Parse(Dump(scene->json()))->Load();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "A");
    EXPECT_EQ(roots[1]->GetComponent<Target>()->hp, 8);
    EXPECT_EQ(roots[0]->GetComponent<Linker>()->target.Get(), roots[1]->GetComponent<Target>());
}

}  // namespace
}  // namespace Engine
