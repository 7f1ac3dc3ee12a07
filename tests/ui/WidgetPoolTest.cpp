/*
 * Checks how a view's widget pools hand out item views bound to nodes made from a template, and
 * how they take them back. The fixture builds a small node tree and binds a view to it; each test
 * creates a pool from the "Item" node, moves items through Get and Set, and compares nodes,
 * parents, flags and counts. Set strips an item of its node and keeps both for reuse, so a test
 * that needs the node afterwards reads it before the return.
 */
#include "ui/WidgetPool.h"

#include <gtest/gtest.h>

#include "tests/core/FrameworkFixture.h"
#include "ui/NodeView.h"

using namespace Corvane::UI;

namespace {

class ListView : public NodeView {
protected:
    void InitComponents() override {}
};

// Counts its hook calls, so a test can tell a return that was accepted, which raises sets, from
// one that was ignored.
class ItemView : public NodeView, public IPoolAbleWidget {
public:
    int sets = 0, inits = 0, clears = 0;
    void OnSet() override { ++sets; }

protected:
    void InitComponents() override { ++inits; }
    void OnClearFields() override { ++clears; }
};

// A second item type, used to show that a template's pool answers only to the type it was made
// with.
class OtherItem : public NodeView {
protected:
    void InitComponents() override {}
};

// Builds List > Content > Item > Label and binds the view to List, so the template lies inside the
// view's own tree.
class WidgetPoolTest : public Testing::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        root = Engine::Node::Create("List");
        content = Engine::Node::Create("Content", root);
        item = Engine::Node::Create("Item", content);
        Engine::Node::Create("Label", item);
        // Differs from the HideInHierarchy flag the template ends up with, so the tests can see
        // this value move to the items.
        item->hideFlags(Engine::HideFlags::DontSave);
        list = std::make_shared<ListView>();
        list->SetNode(root);
    }
    Engine::Node *root = nullptr, *content = nullptr, *item = nullptr;
    std::shared_ptr<ListView> list;
};

TEST_F(WidgetPoolTest, APoolPerTemplateAndItemType) {
    WidgetPool<ItemView>* pool = list->CreateWidgetPool<ItemView>(item, content);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(list->CreateWidgetPool<ItemView>(item, content), pool);
    // The template already has a pool for ItemView, so another item type gets null and the first
    // pool stays in place.
    EXPECT_EQ(list->CreateWidgetPool<OtherItem>(item, content), nullptr);
    EXPECT_EQ(list->FindWidgetPool<ItemView>(item), pool);
    EXPECT_EQ(list->FindWidgetPool<OtherItem>(item), nullptr);
    EXPECT_EQ(std::make_shared<ListView>()->FindWidgetPool<ItemView>(item), nullptr);
    // The template lies in the view's tree: put away, its flags go to the items.
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(item->hideFlags(), Engine::HideFlags::HideInHierarchy);
}

TEST_F(WidgetPoolTest, ItemsAreMadeUntilReturnedThenReusedWithTheirNodes) {
    WidgetPool<ItemView>* pool = list->CreateWidgetPool<ItemView>(item, content);
    std::shared_ptr<ItemView> a = pool->Get();
    std::shared_ptr<ItemView> b = pool->Get();
    ASSERT_NE(a->node(), nullptr);
    EXPECT_NE(a->node(), b->node());
    EXPECT_NE(a->node(), item);
    EXPECT_EQ(a->node()->name(), "Item");
    EXPECT_EQ(a->node()->parent(), content);
    EXPECT_TRUE(a->node()->activeSelf());
    EXPECT_EQ(a->node()->hideFlags(), Engine::HideFlags::DontSave);
    // A new node goes to the end of its parent's children, so b, taken last, is found last.
    EXPECT_EQ(content->children().back(), b->node());
    EXPECT_EQ(a->parent(), list.get());
    EXPECT_EQ(pool->count(), 0);

    // Set unbinds the item from its node, so the pointer is kept here for the checks after the
    // return.
    Engine::Node* nodeA = a->node();
    pool->Set(a);
    EXPECT_EQ(a->sets, 1);
    EXPECT_EQ(a->clears, 2);  // once as Get bound it, once now
    EXPECT_EQ(a->node(), nullptr);
    EXPECT_FALSE(nodeA->activeSelf());
    EXPECT_EQ(pool->count(), 1);
    pool->Set(a);  // idle already: ignored
    pool->Set(std::make_shared<ItemView>());  // never bound: ignored
    EXPECT_EQ(pool->count(), 1);
    EXPECT_EQ(a->sets, 1);

    Engine::Node* elsewhere = Engine::Node::Create("Elsewhere", root);
    // The parent passed to Get takes the place of content, and the reused node is moved under it.
    std::shared_ptr<ItemView> again = pool->Get(elsewhere);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->node(), nodeA);
    EXPECT_EQ(nodeA->parent(), elsewhere);
    EXPECT_TRUE(nodeA->activeSelf());
    // InitComponents runs for each binding, a reuse included: once for the first Get and once for
    // this one.
    EXPECT_EQ(again->inits, 2);
    EXPECT_EQ(list->children().size(), 2u);  // once per item view
}

TEST_F(WidgetPoolTest, ANodeReturnedTwiceIsQueuedOnce) {
    WidgetPool<ItemView>* pool = list->CreateWidgetPool<ItemView>(item, content);
    std::shared_ptr<ItemView> a = pool->Get();
    Engine::Node* node = a->node();
    pool->Set(a);
    auto stray = std::make_shared<ItemView>();  // bound by hand to the idle node
    stray->SetNode(node);
    // Items and nodes are kept apart: the node is idle already, so the count stays 1, yet the
    // stray item itself is stored for a later Get.
    pool->Set(stray);
    EXPECT_EQ(pool->count(), 1);
    // The two are initialised left to right, so first takes the only idle node and second needs a
    // new one.
    std::shared_ptr<ItemView> first = pool->Get(), second = pool->Get();
    EXPECT_EQ(first, a);
    EXPECT_EQ(first->node(), node);
    EXPECT_EQ(second, stray);
    EXPECT_NE(second->node(), node);  // a new one from the template
    pool->Set(first);
    pool->Set(second);
    EXPECT_EQ(pool->count(), 2);
}

TEST_F(WidgetPoolTest, ClearingDestroysIdleNodesLeavesItemsOutAndFreesThePool) {
    WidgetPool<ItemView>* pool = list->CreateWidgetPool<ItemView>(item, content);
    std::shared_ptr<ItemView> kept = pool->Get(), back = pool->Get();
    // Taken before Set, while the item still has its node; it reads false once that node is
    // destroyed.
    Engine::Ref<Engine::Node> idle(back->node());
    pool->Set(back);
    // One item is out and one is idle here, so the checks can tell the two cases apart.
    list->ClearWidgetPools();
    EXPECT_FALSE(idle);
    EXPECT_NE(kept->node(), nullptr);
    EXPECT_EQ(list->FindWidgetPool<ItemView>(item), nullptr);
    EXPECT_FALSE(item->activeSelf());  // the template stays put away
    // The pool object is back in its static pool and serves the next view.
    auto other = std::make_shared<ListView>();
    other->SetNode(Engine::Node::Create("Other"));
    Engine::Node* outside = Engine::Node::Create("Outside");
    WidgetPool<ItemView>* reused = other->CreateWidgetPool<ItemView>(outside, nullptr);
    EXPECT_EQ(reused, pool);
    EXPECT_TRUE(outside->activeSelf());  // not in the view's tree: left as it is
    std::shared_ptr<ItemView> fresh = reused->Get();
    EXPECT_EQ(fresh->node()->hideFlags(), Engine::HideFlags::DontSave);  // the flags of the earlier use
}

TEST_F(WidgetPoolTest, AFactoryAndAnotherParentView) {
    int made = 0;
    auto owner = std::make_shared<ListView>();
    owner->SetNode(Engine::Node::Create("Owner"));
    // The pool belongs to list, which is also where it is looked up and cleared; owner only
    // becomes the parent of the items.
    WidgetPool<ItemView>* pool = list->CreateWidgetPool<ItemView>(owner.get(), item, content, [&] {
        ++made;
        return std::make_shared<ItemView>();
    });
    std::shared_ptr<ItemView> a = pool->Get();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a->parent(), owner.get());
    list->ClearFields();  // clears the pools too
    EXPECT_EQ(list->FindWidgetPool<ItemView>(item), nullptr);
}

}  // namespace
