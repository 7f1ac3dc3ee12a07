/*
 * Drives a UIModule through shows, hides, closes and loads, and checks the exact sequence of
 * notices it sends. The delegate, bridge and loader write to one shared log, so a comparison also
 * proves the order between them. A test acts, fetches and empties the log with Take(), and
 * compares; a bare Take() drops the notices of preparatory steps. Loads finish inside Show, or,
 * for paths in asyncPaths, once the test completes a ticket and runs Frame().
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Task.h"
#include "engine/ui/Raycaster.h"
#include "tests/ui/UIModuleFixture.h"
#include "ui/UIModule.h"

using namespace Corvane::UI;
using Testing::Log;
using Testing::UIModuleTest;

namespace {

const std::string Main = "ui/Main.asset", Tip = "ui/Tip.asset", Back = "ui/Back.asset", Full = "ui/Full.asset";

// The notices of one panel's first load, in order: subscribed and loaded, then visible, then
// shown. The top-change notices depend on what else is shown, so tests append them.
Log LoadLines(const std::string& p) {
    return {"bridge.Subscribe " + p, "bridge.OnLoad " + p, "del.OnPanelLoad " + p, "del.OnVisibleChange " + p + " true",
            "bridge.OnBecameVisible " + p, "bridge.OnShow " + p, "del.OnPanelShow " + p};
}
Log Concat(std::initializer_list<Log> parts) {
    Log out;
    for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Reduces a log to the closed paths, in order. The prefix with its space is 17 characters, so
// "del.OnPanelClose ui/Main.asset" gives "ui/Main.asset".
Log PanelCloses(const Log& log) {
    Log out;
    for (const std::string& line : log)
        if (line.starts_with("del.OnPanelClose ")) out.push_back(line.substr(17));
    return out;
}

// The delegate is already set at the second call, yet the log stays empty: both checks come before
// the OnShowPanelRequest notice.
TEST_F(UIModuleTest, ShowNeedsTheBridgeThenTheLoaderAndSendsNothingBefore) {
    try {
        ui->Show(Main);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Please Set Bridge First");
    }
    ui->SetUIDelegate(del);
    ui->SetBridge(bridge);
    try {
        ui->Show(Main);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Please Set UILoader First");
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(UIModuleTest, SyncShowReShowHideAndCloseInTheirOrder) {
    Configure();
    PanelAsyncOperationHandle op = ui->Show(Main);
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(Take(), Concat({{"del.OnShowPanelRequest " + Main}, LoadLines(Main),
                              {"del.OnTopShowChange 1 " + Main, "del.OnLayerTopChange 1 " + Main,
                               "del.OnLayerTopShowChange 1 " + Main}}));
    UIPanel* main = ui->FindPanel(Main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->node()->name(), "Main");
    EXPECT_EQ(main->node()->parent(), CanvasNode()->Find("Mid"));
    EXPECT_EQ(main->lastState(), PanelState::OnShow);
    EXPECT_EQ(main->GetPath(), Main);

    ui->Show(Tip);
    Take();
    // Re-show: to the top of its layer, shown again, no load or visibility notice of its own.
    ui->Show(Main);
    EXPECT_EQ(Take(), (Log{"del.OnShowPanelRequest " + Main, "bridge.OnShow " + Main, "del.OnPanelShow " + Main,
                           "del.OnTopShowChange 1 " + Main, "del.OnLayerTopChange 1 " + Main,
                           "del.OnLayerTopShowChange 1 " + Main}));
    EXPECT_EQ(main->node()->parent()->children().back(), main->node());
    EXPECT_EQ(ui->GetLayerTop(1), main);

    ui->Close(Tip);
    Take();
    ui->Hide(Main);
    // No OnLayerTopChange here: a hidden panel stays in its layer as its top, and only the shown
    // tops become none. The close further down does report that change.
    EXPECT_EQ(Take(), (Log{"bridge.OnHide " + Main, "del.OnPanelHide " + Main, "del.OnTopShowChange 0 none",
                           "del.OnLayerTopShowChange 1 none", "del.OnVisibleChange " + Main + " false",
                           "bridge.OnBecameInvisible " + Main}));
    EXPECT_EQ(main->lastState(), PanelState::OnHide);
    EXPECT_EQ(Alpha(Main), 0.f);
    ui->Hide(Main);  // hiding a hidden panel hides it again
    EXPECT_EQ(Take(), (Log{"bridge.OnHide " + Main, "del.OnPanelHide " + Main}));

    ui->Show(Main);
    Take();
    // The Ref reads empty once its panel is destroyed, which shows below that Close destroys it
    // before returning, with no frame run.
    Engine::Ref<UIPanel> ref(main);
    ui->Close(Main);
    // A close sends no hide notices. Visibility is lost first, while the panel still exists; the
    // delegate hears OnPanelClose only after the loader was told to destroy it. The loader's line
    // carries the node name, not the path.
    EXPECT_EQ(Take(), (Log{"del.OnVisibleChange " + Main + " false", "bridge.OnBecameInvisible " + Main,
                           "bridge.OnClose " + Main, "bridge.UnSubscribe " + Main, "loader.DestroyPanel Main",
                           "del.OnPanelClose " + Main, "del.OnTopShowChange 0 none", "del.OnLayerTopChange 1 none",
                           "del.OnLayerTopShowChange 1 none"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_EQ(ui->FindPanel(Main), nullptr);

    for (auto call : {&UIModule::Hide, &UIModule::Close}) (ui.get()->*call)(Main);  // unknown: nothing
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIModuleTest, AsyncLoadsCompleteInRequestOrderAndRefuseInputMeanwhile) {
    Configure();
    loader->asyncPaths = {Main, Tip};
    auto* raycaster = CanvasNode()->GetComponent<Engine::GraphicRaycaster>();
    PanelAsyncOperationHandle first = ui->Show(Main);
    PanelAsyncOperationHandle second = ui->Show(Tip);
    EXPECT_FALSE(first.isDone());
    EXPECT_EQ(Take(), (Log{"del.OnShowPanelRequest " + Main, "del.OnShowPanelRequest " + Tip}));
    ASSERT_EQ(loader->tickets.size(), 2u);
    EXPECT_EQ(loader->tickets[0].path(), Main);
    EXPECT_EQ(loader->tickets[0].parent()->node(), CanvasNode()->Find("Mid"));
    EXPECT_TRUE(raycaster->enabled());  // refused from the next frame on

    Frame();
    EXPECT_FALSE(raycaster->enabled());
    // Tip's ticket finishes first, but results are taken from the front of the queue, so nothing
    // is shown while Main is pending. A later frame then takes both.
    loader->Complete(1);
    Frame();
    EXPECT_FALSE(second.isDone());  // done behind a pending one: waits
    EXPECT_TRUE(Take().empty());
    loader->Complete(0);
    EXPECT_TRUE(loader->tickets[0].isDone());
    Frame();
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(second.isDone());
    EXPECT_TRUE(loader->tickets[0].isDone());  // taken back: reads done, inert
    // Tip's check compares with the snapshot Main's completion reset: every change is reported.
    EXPECT_EQ(Take(), Concat({LoadLines(Main),
                              {"del.OnTopShowChange 1 " + Main, "del.OnLayerTopChange 1 " + Main,
                               "del.OnLayerTopShowChange 1 " + Main},
                              LoadLines(Tip),
                              {"del.OnTopShowChange 1 " + Tip, "del.OnLayerTopChange 1 " + Tip,
                               "del.OnLayerTopShowChange 1 " + Tip, "del.OnFullScreenCount false 0"}}));
    // The frame that emptied the queue still began with loads in it, so input stays refused for
    // one more frame.
    EXPECT_FALSE(raycaster->enabled());
    Frame();
    EXPECT_TRUE(raycaster->enabled());  // the first frame that finds the queue empty
    EXPECT_EQ(ui->GetLayerTop(1), ui->FindPanel(Tip));
}

TEST_F(UIModuleTest, ASecondShowWhileLoadingKeepsTheFirstPanelAndDropsTheNewOne) {
    Configure();
    loader->asyncPaths = {Main};
    PanelAsyncOperationHandle a = ui->Show(Main);
    PanelAsyncOperationHandle b = ui->Show(Main);
    loader->Complete(0);
    loader->Complete(1);
    Take();
    Frame();
    // One frame handles both tickets. The first opens Main as usual. The second finds it open, so
    // its own panel goes back to the loader, still under the node name "loading", and the open
    // panel gets the notices of a re-show.
    EXPECT_EQ(Take(), Concat({LoadLines(Main),
                              {"del.OnTopShowChange 1 " + Main, "del.OnLayerTopChange 1 " + Main,
                               "del.OnLayerTopShowChange 1 " + Main, "loader.DestroyPanel loading",
                               "bridge.OnShow " + Main, "del.OnPanelShow " + Main, "del.OnTopShowChange 1 " + Main,
                               "del.OnLayerTopChange 1 " + Main, "del.OnLayerTopShowChange 1 " + Main,
                               "del.OnFullScreenCount false 0"}}));
    EXPECT_TRUE(a.isDone());
    EXPECT_TRUE(b.isDone());
    Testing::StepFrame();  // frees the dropped panel
    EXPECT_EQ(CanvasNode()->Find("Mid")->childCount(), 1u);
    ui->Close(Main);
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_EQ(ui->GetLayerTop(1), nullptr);
}

// A loader that loads a path once hands the same panel to both of its tickets.
TEST_F(UIModuleTest, BothTicketsOfAPathCompletedWithOnePanelKeepIt) {
    Configure();
    struct Case {
        const std::string& path;
        const char* node;
        bool frameBetween;  // the first ticket is consumed before the second completes
    } cases[] = {{Main, "Main", false}, {Tip, "Tip", true}};
    for (const Case& c : cases) {
        loader->asyncPaths = {c.path};
        PanelAsyncOperationHandle a = ui->Show(c.path), b = ui->Show(c.path);
        const size_t first = loader->tickets.size() - 2;
        UIPanel* panel = loader->MakePanel(loader->tickets[first].parent(), c.path);
        Engine::Ref<UIPanel> ref(panel);
        loader->tickets[first].SetValue(panel);
        if (c.frameBetween) Frame();
        // The second ticket carries the panel that is already open. Dropping it as a duplicate
        // would destroy the open panel; the extra StepFrame below lets a delayed destroy take
        // effect, so that ref would read empty.
        loader->tickets[first + 1].SetValue(panel);
        Frame();
        Testing::StepFrame();
        EXPECT_TRUE(a.isDone() && b.isDone()) << c.path;
        EXPECT_TRUE(ref) << c.path;
        EXPECT_EQ(ui->FindPanel(c.path), panel) << c.path;
        ui->Close(c.path);
        loader->asyncPaths.clear();
        ui->Show(c.path);
        // Nothing was taken since the case began, so this log covers both tickets, the close and
        // the new load. A single Subscribe before the UnSubscribe proves that two tickets made one
        // subscription.
        Log subscriptions;
        for (const std::string& line : Take())
            if (line.starts_with("bridge.Subscribe") || line.starts_with("bridge.UnSubscribe") ||
                line.starts_with("loader.") || line.starts_with("del.OnPanelClose"))
                subscriptions.push_back(line);
        EXPECT_EQ(subscriptions, (Log{"bridge.Subscribe " + c.path, "bridge.UnSubscribe " + c.path,
                                      "loader.DestroyPanel " + std::string(c.node), "del.OnPanelClose " + c.path,
                                      "bridge.Subscribe " + c.path}));
    }
}

TEST_F(UIModuleTest, LoadsThatFailOrYieldNothing) {
    Configure();
    loader->refused = {Tip};
    try {
        ui->Show(Tip);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't load ui with Name: ui/Tip.asset");
    }
    // The request notice goes out before the load is tried, so it is the one line a refused load
    // leaves.
    EXPECT_EQ(Take(), (Log{"del.OnShowPanelRequest " + Tip}));

    loader->asyncPaths = {Main};
    PanelAsyncOperationHandle op = ui->Show(Main);
    // A ticket completed without a panel still finishes the operation, so a waiting caller is
    // released although the path never opens.
    loader->Complete(0, false);
    Take();
    Frame();
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(Take().empty());  // no panel, no notice
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
}

// Operations are pooled, and a handle can tell that its operation now serves another Show. It then
// reads done with an empty path, and its SetComplete must not reach the new user: Tip's load is
// still pending at the end.
TEST_F(UIModuleTest, AShowOperationIsValidUntilTheNextShowTakesItAgain) {
    Configure();
    PanelAsyncOperationHandle first = ui->Show(Main);
    EXPECT_TRUE(first.isDone());
    EXPECT_EQ(first.path(), Main);
    loader->asyncPaths = {Tip};
    PanelAsyncOperationHandle second = ui->Show(Tip);  // the same pooled operation, taken again
    EXPECT_FALSE(second.isDone());
    EXPECT_TRUE(first.isDone());
    EXPECT_EQ(first.path(), "");
    first.SetComplete();
    EXPECT_FALSE(second.isDone());  // a stale handle completes nothing
}

// The parameters are values because the coroutine outlives the call: it is suspended at co_await
// while the caller goes on, and a reference to a temporary name would dangle. The log must outlive
// the coroutine.
Engine::Task AwaitInto(PanelAsyncOperationHandle op, Log* log, std::string name) {
    co_await op;
    log->push_back(name + " resumed");
}

TEST_F(UIModuleTest, HideAsyncAndCloseAsyncWaitForSetCompleteAndTheNextFrame) {
    Configure();
    // An unknown path leaves nothing to wait for: the handle comes back done, and neither bridge
    // nor delegate is told.
    PanelAsyncOperationHandle unknown = ui->HideAsync("ui/None.asset");
    EXPECT_TRUE(unknown.isDone());
    EXPECT_TRUE(ui->CloseAsync("ui/None.asset").isDone());
    EXPECT_TRUE(Take().empty());

    ui->Show(Main);
    ui->Show(Tip);
    Take();
    PanelAsyncOperationHandle hide = ui->HideAsync(Tip);
    // The bridge receives the same operation as the caller, so either side can complete it.
    EXPECT_EQ(bridge->lastOperation, hide);
    PanelAsyncOperationHandle close = ui->CloseAsync(Main);
    EXPECT_EQ(Take(), (Log{"bridge.OnHideAsync " + Tip, "del.OnHidePanelAsync " + Tip, "bridge.OnCloseAsync " + Main,
                           "del.OnClosePanelAsync " + Main}));
    AwaitInto(hide, &log, "hide");
    Frame();
    Frame();
    EXPECT_FALSE(hide.isDone());
    EXPECT_EQ(ui->FindPanel(Tip)->lastState(), PanelState::OnShow);
    EXPECT_TRUE(Take().empty());

    // SetComplete resumes the awaiter at once, but the hide itself is left to the next Frame.
    // Resumed code therefore still finds the panel in OnShow.
    hide.SetComplete();
    EXPECT_EQ(Take(), (Log{"hide resumed"}));  // at once, before the panel is hidden
    EXPECT_EQ(ui->FindPanel(Tip)->lastState(), PanelState::OnShow);
    Frame();
    EXPECT_EQ(ui->FindPanel(Tip)->lastState(), PanelState::OnHide);
    Log hidden = Take();
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.front(), "bridge.OnHide " + Tip);
    EXPECT_TRUE(hide.isDone());

    close.SetComplete();
    EXPECT_TRUE(ui->GetIsPanelOpen(Main));
    Frame();
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_EQ(PanelCloses(Take()), (Log{Main}));
    // Finished operations must have left the pending list, or this frame would repeat a notice.
    Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIModuleTest, BulkClosesInTheMapsOrder) {
    Configure();
    auto showAll = [&](std::initializer_list<std::string> paths) {
        for (const std::string& p : paths) ui->Show(p);
        Take();
    };
    showAll({Main, Tip, Back, Full});
    ui->Close(Tip);
    ui->Show("ui/Other.asset");  // takes the slot Tip left
    Take();
    ui->CloseAll();
    // The map is walked by slot. Main, Tip, Back and Full took four slots in turn, and Other
    // reused Tip's, so it closes second although it was shown last.
    EXPECT_EQ(PanelCloses(Take()), (Log{Main, "ui/Other.asset", Back, Full}));

    // New entries take the slots freed last first: Main gets Full's, Tip Back's, Back Other's.
    showAll({Main, Tip, Back});
    ui->CloseWithout({});
    // With the slots reused in reverse, the walk meets Back, Tip, Main. They are freed in that
    // order again, so the next round gets the same slots.
    EXPECT_EQ(PanelCloses(Take()), (Log{Back, Tip, Main}));

    showAll({Main, Tip, Back});
    const std::string keep[] = {Tip};
    ui->CloseWithout(keep);
    EXPECT_EQ(PanelCloses(Take()), (Log{Back, Main}));
    EXPECT_TRUE(ui->GetIsPanelOpen(Tip));

    showAll({Main});
    ui->Show(Tip);  // Tip back on top of Mid
    Take();
    ui->CloseByLayer("Toast");
    ui->CloseByLayer("Nothing");
    EXPECT_TRUE(Take().empty());
    ui->CloseByLayer("Mid");
    // This order is the layer's, bottom to top, not the map's: Tip holds an earlier slot than
    // Main, but its re-show put it above Main, so Main closes first.
    EXPECT_EQ(PanelCloses(Take()), (Log{Main, Tip}));
}

}  // namespace
