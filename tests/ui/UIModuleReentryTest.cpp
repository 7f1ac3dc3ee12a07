// Callbacks that show, hide or close panels while the module is inside an operation (run these
// under ASan).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Controls.h"
#include "tests/ui/UIModuleFixture.h"
#include "ui/UIEventHelper.h"
#include "ui/UIView.h"
#include "ui/ViewBridge.h"

using namespace Corvane::UI;
using Testing::Log;
using Testing::UIModuleTest;

namespace {

const std::string Main = "ui/Main.asset", Tip = "ui/Tip.asset", Back = "ui/Back.asset", Full = "ui/Full.asset";

UIModule* module = nullptr;  // the module the view below closes its panel through

// A panel view whose close button closes its own panel.
class CloseButtonView : public UIView {
public:
    Engine::Button* button = nullptr;

protected:
    void InitComponents() override {
        Engine::Node* n = Engine::Node::Create("Close", node());
        n->AddComponent<Engine::RectTransform>();
        button = n->AddComponent<Engine::Button>();
        UIEventHelper::BindButton(this, button, [this] { module->Close(panel()->GetPath()); });
    }
    void OnLoad() override {}
    void OnShow() override {}
    void OnHide() override {}
    void OnClose() override {}
};

// Keeps the panels it is asked to destroy and hands them out again for the next loads, under
// any path.
class CachingLoader : public Testing::TestLoader {
public:
    using TestLoader::TestLoader;
    UIPanel* LoadPanel(Engine::RectTransform* parent, std::string_view path) override {
        if (kept.empty()) return TestLoader::LoadPanel(parent, path);
        UIPanel* panel = kept.back().Get();
        kept.pop_back();
        panel->node()->SetParent(parent->node());
        return panel;
    }
    void DestroyPanel(Engine::Node* node) override {
        log_.push_back("loader.DestroyPanel " + node->name());
        kept.emplace_back(node->GetComponent<UIPanel>());
    }
    std::vector<Engine::Ref<UIPanel>> kept;
};

class Reentry : public UIModuleTest {
protected:
    void SetUp() override {
        UIModuleTest::SetUp();
        module = ui.get();
    }
    void TearDown() override {
        module = nullptr;
        UIModuleTest::TearDown();
    }
    static Log PanelCloses(const Log& log) {
        Log out;
        for (const std::string& line : log)
            if (line.starts_with("del.OnPanelClose ")) out.push_back(line.substr(17));
        return out;
    }
    // A fresh module over panels, its loader caching panel objects or not.
    void RestartWith(bool caching, PanelCollection& panels) {
        if (caching) Restart(std::make_shared<CachingLoader>(layerData, &panels, log));
        else Restart(std::make_shared<Testing::TestLoader>(layerData, &panels, log));
    }
    int Closes(const Log& log, const std::string& path) {
        return int(std::count(log.begin(), log.end(), "del.OnPanelClose " + path));
    }
};

TEST_F(Reentry, AButtonHandlerClosesItsOwnPanel) {
    auto views = std::make_shared<ViewBridge>(
        std::vector<ViewBridge::ViewTypeMap>{{{Main, ViewBridge::ViewType<CloseButtonView>()}}});
    ui->SetAsset(loader);
    ui->SetBridge(views);
    ui->SetUIDelegate(del);
    ui->CreateCanvas();
    ui->Show(Main);
    auto* view = static_cast<CloseButtonView*>(views->FindView(Main));
    ASSERT_NE(view, nullptr);
    Engine::Button* button = view->button;
    Take();
    button->OnPointerClick();  // the view is cleared and dropped inside its own handler
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_EQ(views->FindView(Main), nullptr);
    EXPECT_EQ(Closes(Take(), Main), 1);
    Testing::StepFrame();
    ui->Show(Main);  // and it comes back with a new view
    EXPECT_NE(views->FindView(Main), nullptr);
}

TEST_F(Reentry, ADelegateClosesPanelsDuringTheVisibilityPass) {
    Configure();
    for (const std::string& p : {Back, Main, Tip}) ui->Show(p);
    bool once = false;
    del->onVisibleChange = [&](std::string_view p, bool visible) {
        if (!visible && p == Tip && !once) {
            once = true;
            ui->Close(Main);
            ui->Close(Back);
            ui->Close(Tip);
        }
    };
    ui->Show(Full);  // makes the three invisible, the first notice closes them all
    Log log = Take();
    for (const std::string& p : {Main, Back, Tip}) {
        EXPECT_FALSE(ui->GetIsPanelOpen(p)) << p;
        EXPECT_EQ(Closes(log, p), 1) << p;
    }
    EXPECT_TRUE(ui->GetIsPanelOpen(Full));
    EXPECT_EQ(ui->GetTopShow(), ui->FindPanel(Full));
    del->onVisibleChange = nullptr;
    ui->Hide(Full);
    EXPECT_TRUE(ui->GetVisibleList().empty());
}

TEST_F(Reentry, CloseAllFromOnPanelCloseClosesEachPanelOnce) {
    Configure();
    for (const std::string& p : {Main, Tip, Back, Full}) ui->Show(p);
    bool inside = false;
    del->onPanelClose = [&](std::string_view) {
        if (inside) return;
        inside = true;
        ui->CloseAll();
    };
    Take();
    ui->CloseAll();
    Log log = Take();
    for (const std::string& p : {Main, Tip, Back, Full}) {
        EXPECT_FALSE(ui->GetIsPanelOpen(p)) << p;
        EXPECT_EQ(Closes(log, p), 1) << p;
    }
    EXPECT_EQ(ui->GetTopShow(), nullptr);
    inside = true;
    ui->Show(Main);
    ui->Close(Main);  // nothing left over from the nested closes
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
}

TEST_F(Reentry, APendingCloseWhoseCloseShowsAndClosesAgain) {
    Configure();
    ui->Show(Main);
    ui->Show(Tip);
    PanelAsyncOperationHandle a = ui->CloseAsync(Main);
    PanelAsyncOperationHandle b = ui->HideAsync(Tip);
    del->onPanelClose = [&](std::string_view p) {
        if (p == Main) {
            ui->CloseAsync(Tip).SetComplete();  // joins the pending list while it is walked
            ui->Close(Tip);
        }
    };
    a.SetComplete();
    b.SetComplete();
    Frame();
    Frame();
    EXPECT_FALSE(ui->GetIsPanelOpen(Main));
    EXPECT_FALSE(ui->GetIsPanelOpen(Tip));
    Frame();
}

// A hide or close whose own notice closes its panel, and may show the path again at once (from
// a caching loader, with the very object just handed back): the inner close is the one that
// counts, and the outer operation stops.
TEST_F(Reentry, AnOperationWhoseNoticeClosesItsPanelStops) {
    enum Hook { Invisible, PanelClose, BridgeHide, PanelHide };
    struct Case {
        const char* name;
        bool caching;
        void (UIModule::*op)(std::string_view);
        Hook hook;
        bool close, reopen;  // what the hook does, once
        const char* countLine;  // the count notice of one more show of the panel
    } cases[] = {
        {"close again", false, &UIModule::Close, Invisible, true, false, "del.OnFullScreenCount true 1"},
        {"close and reopen", false, &UIModule::Close, Invisible, true, true, "del.OnFullScreenCount true 2"},
        {"close and reopen cached", true, &UIModule::Close, Invisible, true, true, "del.OnFullScreenCount true 2"},
        {"reopen cached when closed", true, &UIModule::Close, PanelClose, false, true, "del.OnFullScreenCount true 2"},
        {"hide: close", false, &UIModule::Hide, BridgeHide, true, false, "del.OnFullScreenCount true 1"},
        {"hide: close and reopen cached", true, &UIModule::Hide, BridgeHide, true, true, "del.OnFullScreenCount true 2"},
        {"hide: close when hidden", false, &UIModule::Hide, PanelHide, true, false, "del.OnFullScreenCount true 1"},
    };
    // Full screen, so the count shows each close and show; long enough that its string is on the heap.
    const std::string path = "ui/shop/FullScreenShop.asset";
    PanelCollection panels = table;
    panels.datas.push_back({path, false, 2, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWith(c.caching, panels);
        ui->Show(path);
        bool once = false;
        auto act = [&] {
            if (once) return;
            once = true;
            if (c.close) ui->Close(path);
            if (c.reopen) ui->Show(path);
        };
        del->onVisibleChange = [&](std::string_view, bool visible) {
            if (c.hook == Invisible && !visible) act();
        };
        del->onPanelClose = [&](std::string_view) {
            if (c.hook == PanelClose) act();
        };
        bridge->onHide = [&](std::string_view) {
            if (c.hook == BridgeHide) act();
        };
        del->onPanelHide = [&](std::string_view) {
            if (c.hook == PanelHide) act();
        };
        Take();
        (ui.get()->*c.op)(path);
        del->onVisibleChange = nullptr;
        del->onPanelClose = nullptr;
        bridge->onHide = nullptr;
        del->onPanelHide = nullptr;
        Log log = Take();
        for (const char* notice : {"del.OnPanelClose ", "bridge.OnClose ", "bridge.UnSubscribe ", "bridge.OnBecameInvisible "})
            EXPECT_EQ(std::count(log.begin(), log.end(), notice + path), 1) << notice;
        EXPECT_EQ(ui->GetIsPanelOpen(path), c.reopen);
        if (UIPanel* panel = ui->FindPanel(path); c.reopen) {
            EXPECT_NE(panel, nullptr);
            EXPECT_EQ(panel ? panel->lastState() : PanelState::None, PanelState::OnShow);
            EXPECT_EQ(ui->GetTopShow(), panel);
        }
        ui->Show(path);
        log = Take();
        EXPECT_EQ(log.empty() ? "" : log.back(), c.countLine);
        ui->Close(path);
        EXPECT_EQ(PanelCloses(Take()), (Log{path}));
    }
}

}  // namespace

// A show whose own notice closes its panel, and may show the path again: the close's notices
// are the last of that panel, a reopened panel is the one that stays, and the count reported
// last is the module's own.
TEST_F(Reentry, AShowWhoseNoticeClosesItsPanelStops) {
    enum Mode { Loads, Ticket, Loaded };  // loaded at once, through a ticket, or already
    enum Hook { BecameVisible, PanelShow };
    struct Case {
        const char* name;
        bool caching;
        Mode mode;
        Hook hook;
        bool reopen;  // the hook closes the path, then shows it again
        const char* lastCount;  // the last count notice of the show
    } cases[] = {
        {"visible: close", false, Loads, BecameVisible, false, "del.OnFullScreenCount false 0"},
        {"visible: close and reopen", false, Loads, BecameVisible, true, "del.OnFullScreenCount true 1"},
        {"visible: close cached", true, Loads, BecameVisible, false, "del.OnFullScreenCount false 0"},
        {"visible: close and reopen cached", true, Loads, BecameVisible, true, "del.OnFullScreenCount true 1"},
        {"ticket: close", false, Ticket, BecameVisible, false, "del.OnFullScreenCount false 0"},
        {"shown: close", false, Loads, PanelShow, false, "del.OnFullScreenCount false 0"},
        {"shown: close and reopen", false, Loads, PanelShow, true, "del.OnFullScreenCount true 1"},
        {"shown again: close", false, Loaded, PanelShow, false, "del.OnFullScreenCount true 1"},
        {"shown again: close and reopen", false, Loaded, PanelShow, true, "del.OnFullScreenCount true 2"},
    };
    const std::string path = "ui/shop/FullScreenShop.asset";
    PanelCollection panels = table;
    panels.datas.push_back({path, false, 2, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWith(c.caching, panels);
        if (c.mode == Loaded) ui->Show(path);
        if (c.mode == Ticket) loader->asyncPaths.insert(path);
        bool once = false;
        auto act = [&] {
            if (once) return;
            once = true;
            ui->Close(path);
            loader->asyncPaths.clear();
            if (c.reopen) ui->Show(path);
        };
        del->onVisibleChange = [&](std::string_view, bool visible) {
            if (c.hook == BecameVisible && visible) act();
        };
        del->onPanelShow = [&](std::string_view) {
            if (c.hook == PanelShow) act();
        };
        Take();
        PanelAsyncOperationHandle op = ui->Show(path);
        if (c.mode == Ticket) {
            loader->Complete(0);
            Frame();
        }
        del->onVisibleChange = nullptr;
        del->onPanelShow = nullptr;
        EXPECT_TRUE(op.isDone());
        Log log = Take();
        // Each of the panel's notices once before its close, and once after for the reopened one.
        auto close = std::find(log.begin(), log.end(), "del.OnPanelClose " + path);
        ASSERT_NE(close, log.end());
        for (Log part : {Log(log.begin(), close), Log(close + 1, log.end())}) {
            std::sort(part.begin(), part.end());
            for (size_t i = 1; i < part.size(); ++i)
                if (part[i].find(path) != std::string::npos) {
                    EXPECT_NE(part[i - 1], part[i]);
                }
        }
        const bool after = std::count(close + 1, log.end(), "del.OnPanelShow " + path) > 0;
        EXPECT_EQ(after, c.reopen);
        Log counts;
        for (const std::string& line : log)
            if (line.starts_with("del.OnFullScreenCount")) counts.push_back(line);
        EXPECT_EQ(counts.empty() ? "" : counts.back(), c.lastCount);
        EXPECT_EQ(ui->GetIsPanelOpen(path), c.reopen);
        UIPanel* panel = ui->FindPanel(path);
        EXPECT_EQ(ui->GetLayerTop(2), panel);  // no dead entry over it
        if (c.reopen) {
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->lastState(), PanelState::OnShow);
            EXPECT_EQ(Visible(), (std::vector<std::string>{path}));
        }
        ui->CloseAll();
        Take();
    }
}

// A visibility pass whose notice closes a panel, or closes and shows it again: the visible list
// holds the open shown panels once each, top first.
TEST_F(Reentry, APassWhoseNoticeClosesAPanelListsOpenPanelsOnly) {
    struct Case {
        const char* name;
        std::string closes;  // closed from its own visible notice
        bool reopen;
        std::vector<std::string> visible;
    } cases[] = {
        {"the layer top closes", Tip, false, {Main, Back}},
        {"the layer top closes and reopens", Tip, true, {Tip, Main, Back}},
        {"a panel below closes", Main, false, {Tip, Back}},
        {"a panel below closes and reopens", Main, true, {Main, Tip, Back}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(loader);
        for (const std::string& p : {Back, Main, Tip, Full}) ui->Show(p);
        bool once = false;
        del->onVisibleChange = [&](std::string_view p, bool visible) {
            if (!visible || p != c.closes || once) return;
            once = true;
            ui->Close(c.closes);
            if (c.reopen) ui->Show(c.closes);
        };
        ui->Hide(Full);  // the pass shows the three again
        del->onVisibleChange = nullptr;
        EXPECT_EQ(Visible(), c.visible);
        for (const std::string& p : Visible()) EXPECT_TRUE(ui->GetIsPanelOpen(p)) << p;
    }
}
