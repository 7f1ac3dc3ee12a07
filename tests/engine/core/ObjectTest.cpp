/*
 * Covers the two stages of an object's end: Destroy makes handles read as none at once, and the
 * memory goes when the frame ends. Asset counts its destructor calls in a static, so a test can
 * tell the stages apart; tests that read the count set it to 0 first.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "tests/common/EngineFixture.h"

namespace {

using namespace Engine;
using Testing::EngineTest;
using Testing::StepFrame;

struct Asset : Object {
    explicit Asset(std::string n) : Object(std::move(n)) {}
    ~Asset() override { ++freed; }
    static inline int freed = 0;
};

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, RefReadsNoneAtOnceAndObjectIsFreedAtEndOfFrame) {
    Asset::freed = 0;
    Asset* a = Object::Create<Asset>("a");
    Ref<Asset> ref(a);
    ASSERT_EQ(ref.Get(), a);
    EXPECT_EQ(ref->name(), "a");

    Object::Destroy(a);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(a->destroyed());  // still readable until the frame ends
    EXPECT_EQ(Asset::freed, 0);

    StepFrame();
    EXPECT_EQ(Asset::freed, 1);
    Object::Destroy(nullptr);  // harmless
}

TEST_F(ObjectTest, ReusedSlotDoesNotRevivePreviousHandle) {
    Asset* a = Object::Create<Asset>("a");
    Ref<Asset> old(a);
    Object::Destroy(a);
    StepFrame();
    // Slot alone cannot identify an object: the old handle must stay none and differ from the new
    // one even when both point at the same slot.
    Asset* b = Object::Create<Asset>("b");  // most likely the same slot
    EXPECT_FALSE(old);
    EXPECT_EQ(Ref<Asset>(b).Get(), b);
    EXPECT_FALSE(old == Ref<Asset>(b));
}

TEST_F(ObjectTest, RefIdentityHashingAndConversion) {
    Node* n = Node::Create("n");
    Ref<Node> r1(n), r2(n);
    Ref<Object> base = r1;  // derived to base keeps identity
    EXPECT_TRUE(r1 == r2);
    EXPECT_TRUE(base == r1);
    EXPECT_EQ(base.As<Node>().Get(), n);
    EXPECT_FALSE(Ref<Object>(Object::Create<Asset>("x")).As<Node>());

    // Equal handles must also hash alike, or the set would hold two entries.
    std::unordered_set<Ref<Node>> set{r1, r2};
    EXPECT_EQ(set.size(), 1u);
    Object::Destroy(n);
    EXPECT_TRUE(r1 == r2);  // identity survives destruction, liveness does not
    EXPECT_FALSE(r1);
    EXPECT_FALSE(Ref<Node>(n));  // a handle made from a destroyed object is none
    EXPECT_TRUE(Ref<Node>(n) == Ref<Node>());
    static_assert(sizeof(Ref<Node>) == sizeof(void*));
}

TEST_F(ObjectTest, MakerOwnedObjectIsMarkedButNotFreed) {
    Asset::freed = 0;
    {
        Asset local("local");
        Ref<Asset> ref(&local);
        Object::Destroy(&local);
        EXPECT_FALSE(ref);
        // The engine did not create this object, so ending the frame must leave it to the scope;
        // freeing it here too would destroy it twice.
        StepFrame();
        EXPECT_EQ(Asset::freed, 0);
    }
    EXPECT_EQ(Asset::freed, 1);  // its own scope freed it, once
}

TEST_F(ObjectTest, InstanceIdsAreDistinct) {
    Asset* a = Object::Create<Asset>("a");
    Asset* b = Object::Create<Asset>("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
}

TEST_F(ObjectTest, ResetFreesEveryEngineOwnedObject) {
    Asset::freed = 0;
    Ref<Asset> a(Object::Create<Asset>("a"));
    Ref<Node> n(Node::Create("n"));
    // No Destroy call and no frame step come first: Reset itself frees the asset and turns the
    // handles to none.
    Host::Reset();
    EXPECT_EQ(Asset::freed, 1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(n);
    EXPECT_TRUE(Node::Roots().empty());
}

}  // namespace
