/*
 * Makes node trees from JSON templates and from live nodes, and checks the copies, their
 * references and the order of their callbacks. A template is parsed once and can be instantiated
 * repeatedly; references inside the tree are repointed to the new copy. Copying a live tree keeps
 * references to outside objects, while a stored snapshot drops them. Bad trees must throw with a
 * path and leave no nodes behind. The last part builds trees and component data thousands of
 * levels deep.
 */
#include "engine/data/Template.h"

#include <gtest/gtest.h>

#include "TreeFixtures.h"
#include "engine/data/DataAsset.h"
#include "engine/data/JsonCodec.h"
#include "tests/common/EngineFixture.h"
#include "tests/common/NestedText.h"

namespace Engine {
namespace {

using TreeTest::Linker;
using TreeTest::Log;
using TreeTest::Target;

// Nodes and components share one set of ids, and 0 means none. The Linker at the root names ids
// that appear only later in the text, so references cannot be filled in a single pass from the
// top. Component 6 has no "data" and is disabled.
const char* kTree = R"({"id": 1, "name": "Root",
  "components": [{"id": 2, "type": "Linker", "data": {"child": 3, "target": 4, "targets": [4, 6, 0], "label": "L"}}],
  "children": [
    {"id": 3, "name": "A", "components": [{"id": 4, "type": "Target", "data": {"hp": 5, "buddy": 5}}]},
    {"id": 5, "name": "B", "components": [{"id": 6, "type": "Target", "enabled": false}]}
  ]})";

class TemplateTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log().clear();
    }
};

TEST_F(TemplateTest, InstantiatesDeepCopiesWithReferencesRepointed) {
    auto tmpl = Template::Parse(kTree);
    Node* parent = Node::Create("Parent");
    Node* first = tmpl->Instantiate(parent);
    Node* second = tmpl->Instantiate(parent);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // Both copies hang under the parent in the order they were made.
    EXPECT_EQ(Testing::NodeVector(parent->children()), (std::vector<Node*>{first, second}));

    for (Node* copy : {first, second}) {
        ASSERT_EQ(copy->childCount(), 2u);
        Node* a = copy->Find("A");
        Node* b = copy->Find("B");
        auto* linker = copy->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr);
        EXPECT_EQ(linker->label, "L");
        // Compared with the node found inside this same copy: a reference left pointing into the
        // other copy would fail for one of the two.
        EXPECT_EQ(linker->child.Get(), a);
        EXPECT_EQ(linker->target.Get(), a->GetComponent<Target>());
        ASSERT_EQ(linker->targets.size(), 3u);
        EXPECT_EQ(linker->targets[1].Get(), b->GetComponent<Target>());
        EXPECT_FALSE(linker->targets[2]);
        EXPECT_EQ(a->GetComponent<Target>()->buddy.Get(), b);
        EXPECT_EQ(b->GetComponent<Target>()->hp, 10);  // no data: constructed default
        EXPECT_FALSE(b->GetComponent<Target>()->enabled());
        EXPECT_TRUE(copy->activeInHierarchy());
    }
    // Every Awake saw its fields and references filled; the disabled component got no OnEnable.
    std::vector<std::string> once = {"Awake Root target=A", "Awake A hp=5 buddy=B", "OnEnable A",
                                     "Awake B hp=10 buddy=none"};
    // A separate copy of the list, because a vector must not insert a range of its own elements.
    // The expected log is one full sequence for each instance, not interleaved.
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Log(), twice);
}

TEST_F(TemplateTest, InactiveRootWaitsForActivation) {
    Json tree = ParseJson(kTree);
    tree["active"] = false;
    // The template is a temporary and gone after this statement, so the node must live on without
    // it.
    Node* copy = Template(tree).Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    // The tree exists but is silent: Awake is held back until the root is switched on below.
    EXPECT_TRUE(Log().empty());
    copy->SetActive(true);
    EXPECT_EQ(Log().front(), "Awake Root target=A");
}

TEST_F(TemplateTest, CopiesALiveTreeKeepingOutsideReferences) {
    Node* outside = Node::Create("Outside");
    Node* root = Node::Create("Live");
    Node* child = Node::Create("Child", root);
    auto* target = child->AddComponent<Target>();
    target->hp = 42;
    // Points out of the tree that is about to be copied, unlike the Linker's two references, which
    // stay inside it.
    target->buddy = outside;
    auto* linker = root->AddComponent<Linker>();
    linker->target = target;
    linker->child = child;
    Log().clear();

    Node* copy = Template::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Live");
    auto* copiedTarget = copy->Find("Child")->GetComponent<Target>();
    ASSERT_NE(copiedTarget, nullptr);
    EXPECT_NE(copiedTarget, target);
    EXPECT_EQ(copiedTarget->hp, 42);
    // Outside the copied tree there is nothing to repoint to, so the copy shares the original's
    // target.
    EXPECT_EQ(copiedTarget->buddy.Get(), outside);
    EXPECT_EQ(copy->GetComponent<Linker>()->target.Get(), copiedTarget);
    EXPECT_EQ(copy->GetComponent<Linker>()->child.Get(), copy->Find("Child"));
    // Changes the copy and looks at the original, to show that the two do not share state.
    copiedTarget->hp = 1;
    EXPECT_EQ(target->hp, 42);

    // A stored snapshot cannot name outside objects: they read back as none.
    auto snapshot = Template::FromNode(*root);
    // Written as 0, the id for none, since the outside node has no id in this snapshot. The
    // reference inside the tree survives, as the last check shows.
    EXPECT_EQ(snapshot->json()["children"][0]["components"][0]["data"]["buddy"], 0);
    Node* fromSnapshot = snapshot->Instantiate();
    EXPECT_FALSE(fromSnapshot->Find("Child")->GetComponent<Target>()->buddy);
    EXPECT_EQ(fromSnapshot->GetComponent<Linker>()->target.Get(), fromSnapshot->Find("Child")->GetComponent<Target>());
}

// A registered type that is no component, so its name is found and the refusal comes from its
// kind.
struct NotAComponent : DataAsset {};
ENGINE_TYPE(NotAComponent, DataAsset) {}

TEST_F(TemplateTest, BadTreesFailCleanlyWithNothingLeftBehind) {
    struct Case {
        const char* tree;
        const char* message;
    };
    // A path joins nodes with "/", puts ":" before a component's type once its data is being read,
    // and "." before a field, as in "R/C:Target.hp". Failures before that name the component by
    // position, as in "R.components[0]". The last tree is not an object at all, so its message has
    // no path.
    const Case cases[] = {
        {R"({"name":"R","components":[{"type":"Nope"}]})", "R.components[0]: unknown type Nope"},
        {R"({"name":"R","components":[{"type":"NotAComponent"}]})", "R.components[0]: type NotAComponent is not a component"},
        {R"({"name":"R","components":[{"type":"DataAsset"}]})", "R.components[0]: type DataAsset cannot be created"},
        {R"({"name":"R","components":[{"id":1}]})", "R.components[0]: missing \"type\""},
        {R"({"id":1,"name":"R","children":[{"id":1,"name":"C"}]})", "R/C.id: duplicate local id 1"},
        {R"({"name":"R","children":[{"name":"C","components":[{"type":"Target","data":{"hp":"x"}}]}]})",
         "R/C:Target.hp: expected an integer, got string"},
        {R"({"name":"R","components":[{"type":"Linker","data":{"target":9}}]})", "R:Linker.target: unknown local id 9"},
        {R"({"id":1,"name":"R","components":[{"type":"Linker","data":{"target":1}}]})",
         "R:Linker.target: local id 1 is not of the field's type"},
        {R"({"id":1,"name":"R","children":{}})", "R.children: expected an array, got object"},
        {R"({"name":"R","active":"yes"})", "R.active: expected a boolean, got string"},
        {R"([])", "expected a node object, got array"},
    };
    Node* parent = Node::Create("Parent");
    for (const Case& c : cases) {
        Json tree = ParseJson(c.tree);
        try {
            Template(tree).Instantiate(parent);
            ADD_FAILURE() << "no error for " << c.tree;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.tree;
        }
        // A failure in a child comes after its parent was begun, so the nodes already made have to
        // be taken away again. The checks after the loop add that no stray root remains and that
        // no component woke.
        EXPECT_EQ(parent->childCount(), 0u) << c.tree;
    }
    EXPECT_EQ(Node::Roots().size(), 1u);
    EXPECT_TRUE(Log().empty());
}

TEST_F(TemplateTest, DestroyedParentGivesNone) {
    Node* parent = Node::Create("Parent");
    Object::Destroy(parent);
    // Gives null without throwing, and does not fall back to making the copy a root, as the next
    // check shows.
    EXPECT_EQ(Template::Parse(kTree)->Instantiate(parent), nullptr);
    EXPECT_TRUE(Node::Roots().empty());
}

// ---- deep trees and deep data ----

struct Nest {
    // Makes the type polymorphic, so an object held through the pointer can be written under its
    // dynamic type's name.
    virtual ~Nest() = default;
    std::shared_ptr<Nest> inner;
};
struct Nested : Component {
    std::shared_ptr<Nest> nest;
};
ENGINE_TYPE(Nest, void) { type.Field("inner", &Nest::inner); }
ENGINE_TYPE(Nested, Component) { type.Field("nest", &Nested::nest); }

// `nodes` nodes named N, one inside the other, around a leaf whose component holds objects nested
// `levels` deep in its field.
std::string DeepTree(size_t nodes, size_t levels) {
    // With one level the data is {"nest":{"type":"Nest","data":{"inner":null}}}; with none it is
    // {"nest":null}. The finished leaf then becomes the centre of the nested nodes.
    std::string data = R"({"nest":)" + Testing::Nested(levels, R"({"type":"Nest","data":{"inner":)", "null", "}}") + "}";
    std::string leaf = R"({"name":"Leaf","components":[{"type":"Nested","data":)" + data + "}]}";
    return Testing::Nested(nodes, R"({"name":"N","children":[)", leaf, "]}");
}

// The depth of a tree made from DeepTree, and of the data of its leaf.
std::pair<size_t, size_t> Depths(const Node* node) {
    size_t nodes = 0;
    // Walks down while there is exactly one child and stops at the leaf, which has none.
    // DeepTree(3, n) therefore counts 3, the leaf itself not included.
    for (; node->childCount() == 1; node = node->children()[0]) ++nodes;
    size_t levels = 0;
    const Nested* leaf = node->GetComponent<Nested>();
    for (const Nest* n = leaf != nullptr ? leaf->nest.get() : nullptr; n != nullptr; n = n->inner.get()) ++levels;
    return {nodes, levels};
}

// 10,000 nodes around 10,000 levels of objects instantiate, copy as a live tree, snapshot, dump,
// parse again and go, on the main thread's stack (plain and under ASan).
TEST_F(TemplateTest, DeepTreesOfDeepDataInstantiateCopyAndDump) {
    auto tmpl = Template::Parse(DeepTree(10000, 10000));
    Node* parent = Node::Create("Parent");
    Node* made = tmpl->Instantiate(parent);
    ASSERT_NE(made, nullptr);
    // The number of data levels sits exactly on the bound. Nodes and data are nested to that depth
    // together, one inside the other.
    EXPECT_EQ(Depths(made), std::make_pair(size_t(10000), size_t(10000)));
    Node* copy = Template::Instantiate(*made, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Depths(copy), Depths(made));

    const std::string text = Dump(Template::FromNode(*made)->json());
    // Equal text shows that the live copy matches the first tree in names, structure and data,
    // without a second walk through either.
    EXPECT_EQ(Dump(Template::FromNode(*copy)->json()), text);
    EXPECT_EQ(Dump(Template::Parse(text)->json()), text);
    Object::Destroy(parent);
    Testing::StepFrame();
    EXPECT_TRUE(Node::Roots().empty());
}

TEST_F(TemplateTest, DataNestedPastTheBoundIsAnErrorWithNothingLeftBehind) {
    // Only the data is too deep; three nodes are few. The template still parses, and the error
    // comes when the component's field is read during Instantiate.
    auto tmpl = Template::Parse(DeepTree(3, 30000));
    Node* parent = Node::Create("Parent");
    try {
        tmpl->Instantiate(parent);
        ADD_FAILURE() << "instantiated past the bound";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.Reason(), "objects nested more than 10000 levels deep");
        // Three nodes named N, then the leaf, its component and field, then one ".data.inner" for
        // each level. Only the start is compared, since long paths are cut.
        EXPECT_TRUE(e.Path().starts_with("N/N/N/Leaf:Nested.nest.data.inner.data.inner")) << e.Path().substr(0, 100);
    }
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_EQ(Node::Roots().size(), 1u);
}

// A write names where it failed as a read does: "Root/Child:Type.field".
TEST_F(TemplateTest, AFailedWriteNamesTheNodeAndComponentAsAReadDoes) {
    Node* root = Node::Create("Root");
    Nested* nested = Node::Create("Leaf", root)->AddComponent<Nested>();
    nested->nest = std::make_shared<Nest>();
    // The object now owns itself, so the write would descend without end if it did not stop at the
    // bound.
    nested->nest->inner = nested->nest;  // a cycle: nested past the bound
    try {
        Template::FromNode(*root);
        ADD_FAILURE() << "wrote a cycle";
    } catch (const JsonError& e) {
        EXPECT_TRUE(e.Path().starts_with("Root/Leaf:Nested.nest.")) << e.Path().substr(0, 100);
    }
    // Lets go of the object's hold on itself, so that it can be freed together with the component.
    nested->nest->inner.reset();
}

}  // namespace
}  // namespace Engine
