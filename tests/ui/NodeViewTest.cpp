/*
 * Checks how a view binds to a node, looks things up below it, links to other views and lets go
 * again. Views that are given the fixture's calls vector write their hooks into it, so tests can
 * compare whole sequences, while refusals are read from the framework's error log. The last two
 * tests click a button and publish an event after a view was cleared or freed, to see that neither
 * reaches a handler.
 */
#include "ui/NodeView.h"

#include <gtest/gtest.h>

#include "core/Events.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "tests/core/FrameworkFixture.h"
#include "ui/UIEventHelper.h"

using namespace Corvane;
using namespace Corvane::UI;

namespace ViewsTest {

using Calls = std::vector<std::string>;

// Writes its hooks into a shared log under its tag, so a test with several views can tell whose
// hook ran and when. Without a log it stays silent. The log is a plain pointer and has to outlive
// the binding.
class RowView : public NodeView {
public:
    explicit RowView(Calls* log = nullptr, std::string tag = "row") : log_(log), tag_(std::move(tag)) {}
    Engine::Node* title = nullptr;

protected:
    // Relies on node() being the new node already when this hook runs.
    void InitComponents() override {
        title = node()->Find("Title");
        if (log_) log_->push_back(tag_ + ".InitComponents");
    }
    void OnClearFields() override {
        if (log_) log_->push_back(tag_ + ".OnClearFields");
    }

private:
    Calls* log_;
    std::string tag_;
};

// A second view type, so that searches by type in the tree can be seen to skip the RowViews.
class IconView : public NodeView {
protected:
    void InitComponents() override {}
};

class ViewTest : public Testing::FrameworkTest {
protected:
    // Gives the node the Title child that RowView looks for when it is bound.
    Engine::Node* MakeNode(const char* name, Engine::Node* parent = nullptr) {
        Engine::Node* n = Engine::Node::Create(name, parent);
        Engine::Node::Create("Title", n);
        return n;
    }
    Calls calls;
};

TEST_F(ViewTest, SetNodeClearsBeforeBindingAnotherNodeAndRefusesTheSameOrNone) {
    auto view = std::make_shared<RowView>(&calls);
    Engine::Node* a = MakeNode("A");
    EXPECT_TRUE(view->SetNode(a));
    EXPECT_EQ(view->title, a->Find("Title"));
    EXPECT_EQ(view->transform(), a);
    EXPECT_FALSE(view->SetNode(a));
    // One pair from two calls: a first bind clears as well, though nothing was bound yet, and the
    // refused second call runs no hook.
    EXPECT_EQ(calls, (Calls{"row.OnClearFields", "row.InitComponents"}));
    calls.clear();
    EXPECT_TRUE(view->SetNode(MakeNode("B")));
    EXPECT_EQ(calls, (Calls{"row.OnClearFields", "row.InitComponents"}));
    // Of the two refusals only this one logs an error; binding the same node again just returns
    // false.
    EXPECT_FALSE(view->SetNode(nullptr));
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{"ViewsTest::RowView-->  Can not SetNode With Null Node"}));
}

TEST_F(ViewTest, LookupsBelowTheOwnNode) {
    auto view = std::make_shared<RowView>();
    Engine::Node* a = MakeNode("A");
    Engine::Node* deep = Engine::Node::Create("Icon", a->Find("Title"));
    auto* rect = deep->AddComponent<Engine::RectTransform>();
    view->SetNode(a);
    EXPECT_EQ(view->GetTransform(""), a);
    EXPECT_EQ(view->GetNode("Title/Icon"), deep);
    EXPECT_EQ(view->GetComponent<Engine::RectTransform>("Title/Icon"), rect);
    EXPECT_TRUE(log->errors.empty());
    EXPECT_EQ(view->GetTransform("Title/None"), nullptr);
    // GetComponent reports a missing path with the message of GetTransform, so both misses read
    // alike in the log.
    EXPECT_EQ(view->GetComponent<Engine::RectTransform>("None"), nullptr);
    EXPECT_EQ(log->FrameworkErrors(),
              (std::vector<std::string>{"ViewsTest::RowView-->  GetTransform result is Null! path-->Title/None",
                                        "ViewsTest::RowView-->  GetTransform result is Null! path-->None"}));
}

TEST_F(ViewTest, FindTemplateCachesHitsAndReportsEveryMiss) {
    Engine::Node* a = MakeNode("Row");
    Engine::Node* item = Engine::Node::Create("Item", a);
    auto* ctx = a->AddComponent<ScriptCreatorContext>();
    ctx->Templates.push_back(item);
    auto view = std::make_shared<RowView>();
    view->SetNode(a);
    EXPECT_EQ(view->context(), ctx);
    EXPECT_EQ(view->FindTemplate("Item"), item);
    ctx->Templates.clear();
    EXPECT_EQ(view->FindTemplate("Item"), item);  // cached
    // Only hits are cached: a missing name is reported at both calls.
    EXPECT_EQ(view->FindTemplate("Other"), nullptr);
    EXPECT_EQ(view->FindTemplate("Other"), nullptr);
    // Destroying the component is enough for context() to turn null; the view needs no new
    // SetNode.
    Engine::Object::Destroy(ctx);
    EXPECT_EQ(view->context(), nullptr);
    EXPECT_EQ(view->FindTemplate("Gone"), nullptr);  // no live context: the node's name
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{"Not Find Template with Name Other in Row",
                                                                "Not Find Template with Name Other in Row",
                                                                "Not Find Template with Name Gone in Row"}));
}

// With a CanvasGroup the node stays active and the group hides it: alpha 0, no interaction, no
// raycasts. Without one the node itself is switched off. So activeSelf alone does not tell whether
// a grouped view is shown.
TEST_F(ViewTest, SetActiveGoesThroughTheCanvasGroupWhenThereIsOne) {
    Engine::Node* plain = MakeNode("Plain");
    Engine::Node* grouped = MakeNode("Grouped");
    auto* group = grouped->AddComponent<Engine::CanvasGroup>();
    auto a = std::make_shared<RowView>(), b = std::make_shared<RowView>();
    a->SetNode(plain);
    b->SetNode(grouped);
    a->SetActive(false);
    b->SetActive(false);
    EXPECT_FALSE(plain->activeSelf());
    EXPECT_TRUE(grouped->activeSelf());
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    b->SetActive(true);
    EXPECT_EQ(group->alpha(), 1.f);
}

TEST_F(ViewTest, TheViewTreeAndItsRefusedLinks) {
    auto top = std::make_shared<RowView>(), mid = std::make_shared<RowView>();
    auto leaf = std::make_shared<IconView>();
    EXPECT_EQ(top->root(), nullptr);  // unbound
    top->SetNode(MakeNode("T"));
    mid->SetNode(MakeNode("M"));
    leaf->SetNode(MakeNode("L"));
    top->SetAsChild(*mid);
    mid->SetAsChild(*leaf);
    EXPECT_EQ(top->root(), top.get());
    EXPECT_EQ(leaf->root(), top.get());
    EXPECT_EQ(leaf->FindViewInParent<RowView>(), mid.get());
    EXPECT_EQ(top->FindViewInChildren<IconView>(), leaf.get());
    std::vector<NodeView*> all;
    // The search leaves out the view it starts from and lists a parent before its own child.
    EXPECT_EQ(top->FindViewsInChildren<NodeView>(all), (std::vector<NodeView*>{mid.get(), leaf.get()}));
    std::vector<IconView*> icons;
    EXPECT_EQ(top->FindViewsInChildren<IconView>(icons).size(), 1u);

    // Either link would close a loop, top under itself or under its own leaf, and a walk up the
    // parents would then never end.
    for (NodeView* bad : {static_cast<NodeView*>(top.get()), static_cast<NodeView*>(leaf.get())}) {
        top->SetParent(bad);  // itself, or a view below it: refused, nothing changes
        EXPECT_EQ(top->parent(), nullptr);
    }
    EXPECT_EQ(mid->children().size(), 1u);
    // Null is reported as an error, yet it still takes mid out of top's list.
    mid->SetParent(nullptr);
    EXPECT_TRUE(top->children().empty());
    EXPECT_EQ(mid->parent(), top.get());  // the link stays although the list was left
    mid->SetParent(top.get());  // the same parent: back into its list
    mid->SetParent(top.get());
    EXPECT_EQ(top->children().size(), 1u);
    EXPECT_EQ(log->FrameworkErrors(), (std::vector<std::string>{"SetParent   Parent Can Not Be Self Or Child",
                                                                "SetParent   Parent Can Not Be Self Or Child",
                                                                "SetParent   Parent Can Not Be Null"}));
}

TEST_F(ViewTest, ClearFieldsClearsChildrenAfterTheOwnHookAndEndsSubscriptionsAndBindings) {
    auto parent = std::make_shared<RowView>(&calls, "parent");
    auto a = std::make_shared<RowView>(&calls, "a"), b = std::make_shared<RowView>(&calls, "b");
    parent->SetNode(MakeNode("P"));
    a->SetNode(MakeNode("A"));
    b->SetNode(MakeNode("B"));
    parent->SetAsChild(*a);
    parent->SetAsChild(*b);
    int clicked = 0;
    struct Counter : IEventHandler<IEventArgs> {
        int n = 0;
        void OnEvent(IEventArgs*) override { ++n; }
    } counter;
    // parent and a subscribe, parent and b bind the button, so the zeros below cover the children
    // as well as the view that is cleared.
    Events::SubscribeEvent<IEventArgs>(parent.get(), &counter);
    Events::SubscribeEvent<IEventArgs>(a.get(), &counter);
    // The button sits on a node of its own, outside the views, so it is still there to be clicked
    // after they are cleared.
    auto* button = Engine::Node::Create("Button")->AddComponent<Engine::Button>();
    UIEventHelper::BindButton(parent.get(), button, [&] { ++clicked; });
    UIEventHelper::BindButton(b.get(), button, [&] { ++clicked; });
    // Drops the entries written by the three SetNode calls.
    calls.clear();

    parent->ClearFields();
    EXPECT_EQ(calls, (Calls{"parent.OnClearFields", "a.OnClearFields", "b.OnClearFields"}));
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(a->parent(), parent.get());  // children keep their link
    EXPECT_EQ(parent->node(), nullptr);
    EXPECT_EQ(a->node(), nullptr);
    button->OnPointerClick();
    IEventArgs args;
    Events::Publish(&args);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(counter.n, 0);
    // The link in a never changed, so SetAsChild can't take an unchanged parent as a sign that a
    // is still listed.
    parent->SetAsChild(*a);  // back into the emptied list, once
    parent->SetAsChild(*a);
    EXPECT_EQ(parent->children().size(), 1u);
}

TEST_F(ViewTest, AViewFreedWhileBoundEndsItsSubscriptionsAndBindingsAndNoLinkReachesIt) {
    int clicked = 0;
    auto* button = Engine::Node::Create("Button")->AddComponent<Engine::Button>();
    std::shared_ptr<RowView> child = std::make_shared<RowView>();
    struct Counter : IEventHandler<IEventArgs> {
        int n = 0;
        void OnEvent(IEventArgs*) override { ++n; }
    } counter;
    {
        auto view = std::make_shared<RowView>();
        view->SetNode(MakeNode("V"));
        view->SetAsChild(*child);
        Events::SubscribeEvent<IEventArgs>(view.get(), &counter);
        UIEventHelper::BindButton(view.get(), button, [&] { ++clicked; });
        // Off the list, child is no longer reached from the view when that is freed, so the link
        // kept in child must not outlast the view by itself.
        child->SetParent(nullptr);  // child leaves the list, keeps its link
    }
    EXPECT_EQ(child->parent(), nullptr);  // the parent is gone
    // root() is null for an unbound view, so child gets a node first; with no parent left it is
    // then its own root.
    child->SetNode(MakeNode("C"));
    EXPECT_EQ(child->root(), child.get());
    // button and counter outlive the view, so a binding or subscription left behind would raise a
    // count here.
    button->OnPointerClick();
    IEventArgs args;
    Events::Publish(&args);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(counter.n, 0);
}

}  // namespace ViewsTest
