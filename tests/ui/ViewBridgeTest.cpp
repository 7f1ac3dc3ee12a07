/*
 * Checks how bridges turn the module's panel steps into calls on views, for one ViewBridge and for
 * a MixedViewBridge that spreads paths over several. The module calls its bridge, the bridge
 * creates a view for the path from its type map, and the views here write each hook into the
 * fixture's log through the global calls. Console errors are captured apart from that log, so a
 * test can check both the steps taken and the refusals reported. Order matters throughout: a path
 * must be subscribed before its steps reach a view.
 */
#include "ui/ViewBridge.h"

#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "tests/ui/UIModuleFixture.h"
#include "ui/MixedViewBridge.h"
#include "ui/UIView.h"

using namespace Corvane::UI;
using Testing::Log;
using Testing::UIModuleTest;

namespace {

// The bridge creates the views from their type alone, so a test cannot hand them its log; this
// pointer stands in for a constructor argument.
Log* calls = nullptr;  // where the views below record

class ShopView : public UIView {
protected:
    void InitComponents() override { Add("InitComponents"); }
    void OnLoad() override { Add("OnLoad"); }
    void OnShow() override { Add("OnShow"); }
    void OnHide() override { Add("OnHide"); }
    void OnClose() override { Add("OnClose"); }
    void OnBecameVisible() override { Add("OnBecameVisible"); }
    void OnBecameInvisible() override { Add("OnBecameInvisible"); }
    void OnHideAsync(const PanelAsyncOperationHandle& op) override {
        Add("OnHideAsync");
        // Completed inside the hook, so the operation is already done when HideAsync returns.
        op.SetComplete();
    }
    void OnClearFields() override { Add("OnClearFields"); }
    void AfterOnClose() override { Add("AfterOnClose"); }
    // The node's name is added only while the view has one. A line without a name thus shows that
    // a hook ran before binding or after the view let go of its node.
    void Add(const char* what) {
        if (calls) calls->push_back(std::string("view.") + what + (node() ? " " + node()->name() : std::string()));
    }
};

// Keeps the defaults of the optional hooks.
class PlainView : public UIView {
protected:
    void InitComponents() override {}
    void OnLoad() override {}
    void OnShow() override {}
    void OnHide() override {}
    void OnClose() override {}
};

class ViewBridgeTest : public UIModuleTest {
protected:
    void SetUp() override {
        UIModuleTest::SetUp();
        calls = &log;
    }
    void TearDown() override {
        // Cleared ahead of the base TearDown, so hooks that run during the teardown record nothing
        // and touch no dead log.
        calls = nullptr;
        UIModuleTest::TearDown();
    }
    std::vector<std::string> Errors() { return console.Texts(Engine::ConsoleChannel::Error); }
    Engine::ConsoleCapture console;
};

const std::string Main = "ui/Main.asset", Tip = "ui/Tip.asset";

TEST_F(ViewBridgeTest, AViewPerPathThroughTheModulesSteps) {
    ui->SetAsset(loader);
    ui->SetBridge(std::make_shared<ViewBridge>(std::vector<ViewBridge::ViewTypeMap>{
        {{Main, ViewBridge::ViewType<ShopView>()}}, {{Tip, ViewBridge::ViewType<PlainView>()}}}));
    ui->CreateCanvas();
    ui->Show(Main);
    // Binding clears the view first, while it has no node yet.
    EXPECT_EQ(Take(), (Log{"view.OnClearFields", "view.InitComponents Main", "view.OnLoad Main",
                           "view.OnBecameVisible Main", "view.OnShow Main"}));
    ui->Hide(Main);
    EXPECT_EQ(Take(), (Log{"view.OnHide Main", "view.OnBecameInvisible Main"}));
    ui->HideAsync(Main);  // the view completes it at once; the hide follows in the next frame
    EXPECT_EQ(Take(), (Log{"view.OnHideAsync Main"}));
    Frame();
    // No OnBecameInvisible this time: the first Hide has already made the panel invisible.
    EXPECT_EQ(Take(), (Log{"view.OnHide Main"}));
    ui->Close(Main);
    // OnClose and OnClearFields still see the node, AfterOnClose no longer does, and the loader
    // destroys the panel only after the view has finished.
    EXPECT_EQ(Take(), (Log{"view.OnBecameInvisible Main", "view.OnClose Main", "view.OnClearFields Main",
                           "view.AfterOnClose", "loader.DestroyPanel Main"}));
    ui->Show(Main);  // a new view
    // Index 0 is the OnClearFields of the new view, so the binding itself is at index 1.
    EXPECT_EQ(Take().at(1), "view.InitComponents Main");

    PanelAsyncOperationHandle pending = ui->HideAsync(Tip);
    EXPECT_TRUE(pending.isDone());  // Tip is not loaded
    ui->Show(Tip);
    // PlainView does not override OnHideAsync, so nobody completes the operation and the panel
    // stays shown after the frame.
    pending = ui->HideAsync(Tip);
    Frame();
    EXPECT_FALSE(pending.isDone());  // the default hook leaves it pending
    EXPECT_TRUE(ui->FindPanel(Tip)->show());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ViewBridgeTest, SubscribeErrorsOfOneBridge) {
    Configure();
    ui->Show(Main);
    UIPanel* panel = ui->FindPanel(Main);
    // A second bridge beside the module's own, called directly; the module only supplies a real
    // panel to subscribe.
    ViewBridge bridge({{{Main, ViewBridge::ViewType<ShopView>()}}});
    EXPECT_TRUE(bridge.Subscribe(Main, panel));
    UIView* first = bridge.FindView(Main);
    EXPECT_FALSE(bridge.Subscribe(Main, panel));
    EXPECT_EQ(bridge.FindView(Main), first);
    EXPECT_FALSE(bridge.Subscribe(Tip, panel));
    Take();
    // Steps for a path without a view are dropped silently: nothing is recorded here, and the
    // error list below has no line for them. The second UnSubscribe adds none either.
    for (auto call : {&ViewBridge::OnLoad, &ViewBridge::OnShow, &ViewBridge::OnClose}) (bridge.*call)(Tip);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(bridge.UnSubscribe(Main));
    EXPECT_FALSE(bridge.UnSubscribe(Main));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Have Subscribe Panel Name: ui/Main.asset ready",
                                                  "Panel Subscribe Failed : No View Script ui/Tip.asset"}));
    // The same path in two maps is refused at construction, even though the view types differ.
    EXPECT_THROW(ViewBridge({{{Main, ViewBridge::ViewType<ShopView>()}}, {{Main, ViewBridge::ViewType<PlainView>()}}}),
                 std::invalid_argument);
}

TEST_F(ViewBridgeTest, AMixedBridgeRoutesEachPathToTheBridgeThatAcceptedIt) {
    // The first bridge knows only Tip and the second only Main, so Main is offered to the first,
    // which reports an error, before the second accepts it.
    auto first = std::make_shared<ViewBridge>(std::vector<ViewBridge::ViewTypeMap>{{{Tip, ViewBridge::ViewType<PlainView>()}}});
    auto second = std::make_shared<ViewBridge>(std::vector<ViewBridge::ViewTypeMap>{{{Main, ViewBridge::ViewType<ShopView>()}}});
    ui->SetAsset(loader);
    ui->SetBridge(std::make_shared<MixedViewBridge>(std::vector<std::shared_ptr<IViewBridge>>{first, second}));
    ui->CreateCanvas();
    ui->Show(Main);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Panel Subscribe Failed : No View Script ui/Main.asset"}));
    EXPECT_NE(second->FindView(Main), nullptr);
    EXPECT_EQ(first->FindView(Main), nullptr);
    Take();
    ui->Hide(Main);
    EXPECT_EQ(Take(), (Log{"view.OnHide Main", "view.OnBecameInvisible Main"}));
    console.Clear();
    // Closing drops the route, so the next Show starts again at the first bridge and yields the
    // same single error line.
    ui->Close(Main);
    ui->Show(Main);  // subscribes again: only the first bridge's own line
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Panel Subscribe Failed : No View Script ui/Main.asset"}));

    console.Clear();
    // Both bridges refuse the path, then the mixed bridge adds its own line. The module goes on
    // with load, became visible and show, each of which is refused: six lines in all. The separate
    // mixed bridge below adds one for each of its three calls.
    ui->Show("ui/Back.asset");  // nobody knows it: not subscribed, its steps are refused
    MixedViewBridge mixed({first});
    mixed.OnShow("ui/x");
    mixed.OnHideAsync("ui/x", PanelAsyncOperationHandle());
    EXPECT_FALSE(mixed.UnSubscribe("ui/x"));
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"Panel Subscribe Failed : No View Script ui/Back.asset",
                                        "Panel Subscribe Failed : No View Script ui/Back.asset",
                                        "can't Subscribe the panel with name ui/Back.asset",
                                        "the panel have not subscribe  panel name :ui/Back.asset",
                                        "the panel have not subscribe  panel name :ui/Back.asset",
                                        "the panel have not subscribe  panel name :ui/Back.asset",
                                        "the panel have not subscribe  panel name :ui/x",
                                        "the panel have not subscribe  panel name :ui/x",
                                        "the panel have not subscribe  panel name :ui/x"}));
}

TEST_F(ViewBridgeTest, AMixedBridgeRefusesASecondSubscriptionOfAPathAndDisposesInOrder) {
    Log order;
    auto a = std::make_shared<Testing::RecordingBridge>(order);
    auto b = std::make_shared<Testing::RecordingBridge>(order);
    MixedViewBridge mixed({a, b});
    // The recording bridges need no real panel, so null will do.
    EXPECT_TRUE(mixed.Subscribe("p", nullptr));
    EXPECT_FALSE(mixed.Subscribe("p", nullptr));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Same name, can't Subscribe the panel with name p"}));
    mixed.OnShow("p");
    EXPECT_TRUE(mixed.UnSubscribe("p"));
    mixed.Dispose();
    // Both bridges write to one log. OnShow and UnSubscribe appear once, so a step goes to one
    // bridge only, while Dispose reaches both.
    EXPECT_EQ(order, (Log{"bridge.Subscribe p", "bridge.Subscribe p", "bridge.OnShow p", "bridge.UnSubscribe p",
                          "bridge.Dispose", "bridge.Dispose"}));
}

}  // namespace
