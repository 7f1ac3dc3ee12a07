/*
 * Builds small node trees through the static scene state and checks what Node reports after each
 * change: order, parents, lookup, active state, lifetime and components. Order is mostly compared
 * as one comma-joined string, so a single mismatch shows the whole sibling list. Several tests
 * carry state from one step to the next, so their steps can't be reordered or dropped singly.
 * Destruction is checked right after the call, through Ref handles and the tree itself, and scene
 * loads are triggered by hand through Host.
 */
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "tests/common/EngineFixture.h"

namespace {

using namespace Engine;
using Testing::EngineTest;
using Testing::StepFrame;

// Joins the names in list order, so {a, b} gives "a,b" and an empty span gives "". The comma
// depends on the text so far, not on the position: a leading node with an empty name would leave
// no trace.
std::string Names(std::span<Node* const> nodes) {
    std::string out;
    for (Node* n : nodes) out += (out.empty() ? "" : ",") + n->name();
    return out;
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, ChildrenKeepOrderAndSiblingIndexMoves) {
    Node* p = Node::Create("p");
    for (const char* n : {"a", "b", "c", "d"}) Node::Create(n, p);
    EXPECT_EQ(Names(p->children()), "a,b,c,d");

    // Rows build on each other: each order is the result of that row applied to the previous row's
    // order. The index is the position after the move: taking a out of a,b,c,d leaves b,c,d, and
    // putting it in at 2 gives b,c,a,d. 99 ends up last and -5 first.
    struct Case {
        const char* node;
        int index;
        const char* order;
    } cases[] = {
        {"a", 2, "b,c,a,d"}, {"d", 0, "d,b,c,a"}, {"c", 99, "d,b,a,c"}, {"a", -5, "a,d,b,c"}, {"b", 2, "a,d,b,c"},
    };
    for (const Case& c : cases) {
        Node* n = p->Find(c.node);
        n->SetSiblingIndex(c.index);
        EXPECT_EQ(Names(p->children()), c.order) << c.node << " -> " << c.index;
        // Uses the index read back, not c.index, which may lie outside the list.
        EXPECT_EQ(p->GetChild(size_t(n->GetSiblingIndex())), n);
    }
    p->Find("a")->SetAsLastSibling();
    EXPECT_EQ(Names(p->children()), "d,b,c,a");
}

// One running order among children and among the roots: moves to either end, through the
// middle and to the same index, then removals at the front, in the middle and near the back.
TEST_F(NodeTest, SiblingMovesAndRemovalsKeepOrder) {
    // The index counts only for To; the other operations carry a 0 that is never read. Rows are
    // cumulative here too: c to 5 in h,b,c,d,e,f,g,a first leaves h,b,d,e,f,g,a and then gives
    // h,b,d,e,f,c,g,a.
    enum Op { To, First, Last, Remove };
    struct Step {
        Op op;
        const char* node;
        int index;
        const char* order;
    } steps[] = {
        {To, "a", 0, "a,b,c,d,e,f,g,h"},     {Last, "a", 0, "b,c,d,e,f,g,h,a"},  {Last, "b", 0, "c,d,e,f,g,h,a,b"},
        {First, "b", 0, "b,c,d,e,f,g,h,a"},  {First, "h", 0, "h,b,c,d,e,f,g,a"}, {To, "c", 5, "h,b,d,e,f,c,g,a"},
        {To, "f", 1, "h,f,b,d,e,c,g,a"},     {To, "g", 6, "h,f,b,d,e,c,g,a"},    {To, "d", 99, "h,f,b,e,c,g,a,d"},
        {To, "e", -5, "e,h,f,b,c,g,a,d"},    {Remove, "e", 0, "h,f,b,c,g,a,d"},  {Remove, "b", 0, "h,f,c,g,a,d"},
        {Remove, "a", 0, "h,f,c,g,d"},       {Last, "h", 0, "f,c,g,d,h"},        {First, "g", 0, "g,f,c,d,h"},
        {Remove, "c", 0, "g,f,d,h"},
    };
    for (bool roots : {true, false}) {
        // The roots pass ends with g, f, d and h still in the scene, so the reset has to come
        // before the next pass creates p.
        Host::Reset();
        Node* parent = roots ? nullptr : Node::Create("p");
        // Fetches the span anew on each call, because every step changes the list behind it.
        auto list = [&] { return parent != nullptr ? parent->children() : Node::Roots(); };
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"}) Node::Create(n, parent);
        for (const Step& s : steps) {
            Node* n = nullptr;
            // Roots have no parent to call Find on, so both passes scan by name. The scan ends
            // before the step changes the list.
            for (Node* sibling : list())
                if (sibling->name() == s.node) n = sibling;
            ASSERT_NE(n, nullptr) << s.node;
            switch (s.op) {
                case To: n->SetSiblingIndex(s.index); break;
                case First: n->SetAsFirstSibling(); break;
                case Last: n->SetAsLastSibling(); break;
                case Remove: Object::Destroy(n); break;
            }
            EXPECT_EQ(Names(list()), s.order) << (roots ? "roots, " : "children, ") << s.node;
            // Every sibling is checked, not just the moved one, since a move or removal also
            // shifts its neighbours' indices.
            for (size_t i = 0; i < list().size(); ++i) EXPECT_EQ(list()[i]->GetSiblingIndex(), int(i));
        }
    }
}

TEST_F(NodeTest, SetParentMovesToLastChildAndRefusesCycles) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b", a);
    Node* c = Node::Create("c");
    EXPECT_EQ(Names(Node::Roots()), "a,c");

    EXPECT_FALSE(a->SetParent(b));  // its own child
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(b->parent(), a);

    // With x already there, "x,b" proves that b is appended; an empty c could not tell first from
    // last.
    Node::Create("x", c);
    EXPECT_TRUE(b->SetParent(c));
    EXPECT_EQ(Names(c->children()), "x,b");
    EXPECT_TRUE(a->children().empty());

    EXPECT_TRUE(b->SetParent(nullptr));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(Names(Node::Roots()), "a,c,b");
    EXPECT_EQ(b->root(), b);
}

TEST_F(NodeTest, FindByPath) {
    Node* root = Node::Create("root");
    Node* a = Node::Create("a", root);
    Node* b = Node::Create("b", a);
    Node::Create("b", root);  // same name, other branch

    EXPECT_EQ(root->Find("a"), a);
    EXPECT_EQ(root->Find("a/b"), b);
    // Only direct children match the first segment, so the b under a is passed over although a
    // comes first.
    EXPECT_EQ(root->Find("b")->parent(), root);
    // An empty segment matches nothing, wherever it stands in the path, and a node does not find
    // itself by its own name.
    for (const char* missing : {"", "b/a", "a/", "a//b", "/a", "root", "a/b/c"})
        EXPECT_EQ(root->Find(missing), nullptr) << missing;
}

TEST_F(NodeTest, FindActiveSearchesWholeSceneForActiveNodes) {
    Node* first = Node::Create("first");
    Node* deep = Node::Create("target", Node::Create("mid", first));
    Node* child = Node::Create("child", deep);
    Node* hidden = Node::Create("other");
    Node::Create("target", hidden);

    // Unlike Find, the first segment may match at any depth: this target lies two levels below a
    // root.
    EXPECT_EQ(Node::FindActive("target"), deep);
    EXPECT_EQ(Node::FindActive("target/child"), child);
    EXPECT_EQ(Node::FindActive("first"), first);

    // The two copies drop out in different ways: deep by its own flag, the other through its
    // parent while its own flag stays on.
    deep->SetActive(false);
    hidden->SetActive(false);
    EXPECT_EQ(Node::FindActive("target"), nullptr);  // neither active copy remains
    EXPECT_EQ(Node::FindActive("child"), nullptr);
    EXPECT_EQ(Node::FindActive(""), nullptr);
}

TEST_F(NodeTest, ActiveSelfAndInHierarchy) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b", a);
    Node* c = Node::Create("c", b);

    a->SetActive(false);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());

    // Switched off while a is already off, so that turning a on again must bring back b but leave
    // c inactive.
    c->SetActive(false);
    a->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());

    // Moving under an inactive parent makes the subtree inactive, and back.
    Node* off = Node::Create("off");
    off->SetActive(false);
    b->SetParent(off);
    EXPECT_FALSE(b->activeInHierarchy());
    b->SetParent(nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_TRUE(Node::Create("new", off)->activeSelf());
    EXPECT_FALSE(off->Find("new")->activeInHierarchy());
}

TEST_F(NodeTest, DestroyRemovesSubtreeAtOnce) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b", a);
    Node* c = Node::Create("c", b);
    // The handles turn false once their node is destroyed, which a raw pointer could not show.
    Ref<Node> rb(b), rc(c);

    Object::Destroy(b);
    EXPECT_TRUE(a->children().empty());
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_EQ(a->Find("b"), nullptr);
    // These calls still go through the raw pointer after Destroy, so they stand before the frame
    // step.
    EXPECT_FALSE(c->SetParent(a));  // a destroyed node cannot be moved back in
    EXPECT_EQ(c->GetSiblingIndex(), -1);
    StepFrame();
    EXPECT_EQ(Names(Node::Roots()), "a");
}

TEST_F(NodeTest, KeptRootsSurviveSceneLoads) {
    Node* kept = Node::Create("Launcher");
    Node* child = Node::Create("Game", Node::Create("scene-root"));
    Node* adopted = Node::Create("moved");
    Node::Create("plain");
    // Marked before adopted joins, so the flag must reach a node that arrives later.
    Node::DontDestroyOnLoad(kept);
    adopted->SetParent(kept);  // under a kept root: kept too
    EXPECT_TRUE(adopted->keptAcrossLoads());
    EXPECT_FALSE(child->keptAcrossLoads());

    // Taken before the load, because child goes down with scene-root and its raw pointer can't be
    // tested afterwards.
    Ref<Node> rchild(child);
    Host::LoadScene();
    EXPECT_EQ(Names(Node::Roots()), "Launcher");
    EXPECT_EQ(kept->Find("moved"), adopted);
    EXPECT_FALSE(rchild);

    // A node taken out to the root keeps its root's flag.
    adopted->SetParent(nullptr);
    Host::LoadScene();
    EXPECT_EQ(Names(Node::Roots()), "Launcher,moved");
}

struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

TEST_F(NodeTest, GetComponentFindsFirstOfTypeOrDerived) {
    Node* n = Node::Create("n");
    // The order of adding matters: d comes before b, so a lookup of Base must return the derived
    // component first.
    Other* o = n->AddComponent<Other>();
    Derived* d = n->AddComponent<Derived>();
    Base* b = n->AddComponent<Base>();

    EXPECT_EQ(n->GetComponent<Base>(), d);
    EXPECT_EQ(n->GetComponent<Other>(), o);
    // A lookup that starts from a component searches its whole node, siblings included.
    EXPECT_EQ(o->GetComponent<Derived>(), d);
    EXPECT_EQ(n->GetComponents<Base>(), (std::vector<Base*>{d, b}));
    EXPECT_EQ(n->GetComponents<Component>().size(), 3u);
    EXPECT_EQ(d->node(), n);

    // No frame step follows: the destroyed component must be gone from the very next lookup.
    Object::Destroy(d);
    EXPECT_EQ(n->GetComponent<Base>(), b);

    Node::DontDestroyOnLoad(b);  // through a component: its node's root
    EXPECT_TRUE(n->keptAcrossLoads());
}

TEST_F(NodeTest, AddComponentOnDestroyedNodeIsRefused) {
    Node* n = Node::Create("n");
    Object::Destroy(n);
    EXPECT_EQ(n->AddComponent<Other>(), nullptr);
}

}  // namespace
