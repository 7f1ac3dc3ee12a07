// Fixtures of the UI module tests: a bridge and a delegate that record every call into one
// log, a loader that makes real panel nodes at once or through tickets, and a module made and
// driven as the registry would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "tests/core/FrameworkFixture.h"
#include "ui/UIModule.h"
#include "ui/UIPanel.h"

namespace Testing {

using Log = std::vector<std::string>;

// An entry is the prefix, the call and the path, such as bridge.OnShow ui/Main.asset. Subscribe
// and UnSubscribe answer true for any panel. The log is held by reference and has to outlive the
// bridge.
class RecordingBridge : public Corvane::UI::IViewBridge {
public:
    explicit RecordingBridge(Log& log) : log_(log) {}
    bool Subscribe(std::string_view p, Corvane::UI::UIPanel*) override { return Add("Subscribe", p), true; }
    bool UnSubscribe(std::string_view p) override { return Add("UnSubscribe", p), true; }
    void OnLoad(std::string_view p) override { Add("OnLoad", p); }
    void OnShow(std::string_view p) override { Add("OnShow", p); }
    // The entry is written before onHide runs, so whatever the hook sets off is logged after it.
    // An empty hook is skipped.
    void OnHide(std::string_view p) override {
        Add("OnHide", p);
        if (onHide) onHide(p);
    }
    void OnClose(std::string_view p) override { Add("OnClose", p); }
    void OnBecameVisible(std::string_view p) override { Add("OnBecameVisible", p); }
    void OnBecameInvisible(std::string_view p) override { Add("OnBecameInvisible", p); }
    // Keeps a copy, so the test can use the operation after this call has returned; a later async
    // hide or close overwrites it.
    void OnHideAsync(std::string_view p, const Corvane::UI::PanelAsyncOperationHandle& op) override {
        Add("OnHideAsync", p);
        lastOperation = op;
    }
    void OnCloseAsync(std::string_view p, const Corvane::UI::PanelAsyncOperationHandle& op) override {
        Add("OnCloseAsync", p);
        lastOperation = op;
    }
    void Dispose() override { log_.push_back("bridge.Dispose"); }

    Corvane::UI::PanelAsyncOperationHandle lastOperation;
    std::function<void(std::string_view)> onHide;

private:
    void Add(const char* what, std::string_view p) { log_.push_back(std::string("bridge.") + what + " " + std::string(p)); }
    Log& log_;
};

// Entries have the bridge's form with the prefix del., so one log shows the order of calls across
// both. A hook runs after its entry is written, and only if the test set it.
class RecordingDelegate : public Corvane::UI::IUIDelegate {
public:
    explicit RecordingDelegate(Log& log) : log_(log) {}
    void OnFullScreenCount(bool hide, int count) override {
        log_.push_back("del.OnFullScreenCount " + std::string(hide ? "true " : "false ") + std::to_string(count));
    }
    void OnLayerTopChange(int layer, std::string_view p) override { Add("OnLayerTopChange", layer, p); }
    void OnTopShowChange(int layer, std::string_view p) override { Add("OnTopShowChange", layer, p); }
    void OnLayerTopShowChange(int layer, std::string_view p) override { Add("OnLayerTopShowChange", layer, p); }
    void OnVisibleChange(std::string_view p, bool visible) override {
        log_.push_back("del.OnVisibleChange " + std::string(p) + (visible ? " true" : " false"));
        if (onVisibleChange) onVisibleChange(p, visible);
    }
    void OnPanelClose(std::string_view p) override {
        Add("OnPanelClose", p);
        if (onPanelClose) onPanelClose(p);
    }
    void OnPanelHide(std::string_view p) override {
        Add("OnPanelHide", p);
        if (onPanelHide) onPanelHide(p);
    }
    void OnPanelLoad(std::string_view p) override { Add("OnPanelLoad", p); }
    void OnPanelShow(std::string_view p) override {
        Add("OnPanelShow", p);
        if (onPanelShow) onPanelShow(p);
    }
    void OnClosePanelAsync(std::string_view p) override { Add("OnClosePanelAsync", p); }
    void OnHidePanelAsync(std::string_view p) override { Add("OnHidePanelAsync", p); }
    void OnShowPanelRequest(std::string_view p) override { Add("OnShowPanelRequest", p); }

    std::function<void(std::string_view, bool)> onVisibleChange;
    std::function<void(std::string_view)> onPanelClose;
    std::function<void(std::string_view)> onPanelHide;
    std::function<void(std::string_view)> onPanelShow;

private:
    void Add(const char* what, std::string_view p) { log_.push_back(std::string("del.") + what + " " + std::string(p)); }
    // An empty path is written as none: layer 1 without a panel gives del.OnLayerTopChange 1 none.
    // The overload without a layer writes the path as it is.
    void Add(const char* what, int layer, std::string_view p) {
        log_.push_back(std::string("del.") + what + " " + std::to_string(layer) + " " +
                       (p.empty() ? std::string("none") : std::string(p)));
    }
    Log& log_;
};

// Panels are nodes stretched over their layer with a UIPanel; paths in asyncPaths load through
// tickets that the test completes, paths in refused cannot load at all.
class TestLoader : public Corvane::UI::UIAsset {
public:
    TestLoader(Corvane::UI::UILayerData* layer, const Corvane::UI::PanelCollection* table, Log& log)
        : UIAsset(layer, table), log_(log) {}

    // Gives null for a path in asyncPaths too, so that such a panel can come only through a
    // ticket. The sets hold std::string, hence the conversion of the string_view for each lookup.
    Corvane::UI::UIPanel* LoadPanel(Engine::RectTransform* parent, std::string_view path) override {
        if (asyncPaths.count(std::string(path)) || refused.count(std::string(path))) return nullptr;
        return MakePanel(parent, path);
    }
    // Does not ask asyncPaths: any path that is not refused gets a ticket here. Tickets stay in
    // the list after completion, so an index keeps naming the same request.
    bool LoadPanelAsync(const Corvane::UI::LoadPanelAsyncOperationHandle& op) override {
        if (refused.count(std::string(op.path()))) return false;
        tickets.push_back(op);
        return true;
    }
    // Reads the name before the base class gets the node, which may be gone afterwards.
    void DestroyPanel(Engine::Node* node) override {
        log_.push_back("loader.DestroyPanel " + node->name());
        UIAsset::DestroyPanel(node);
    }
    Engine::Canvas* GetCanvas() override { return canvas; }

    // Completes ticket i with a new panel (or none).
    void Complete(size_t i, bool withPanel = true) {
        const auto& t = tickets.at(i);
        t.SetValue(withPanel ? MakePanel(t.parent(), t.path()) : nullptr);
    }

    // Anchors from 0 to 1 with a sizeDelta of 0 make the rect follow its parent's size. A null
    // parent gives a node without one. The UIPanel is added last, when the rect and the image
    // child already exist.
    Corvane::UI::UIPanel* MakePanel(Engine::RectTransform* parent, std::string_view path) {
        Engine::Node* n = Engine::Node::Create("loading", parent ? parent->node() : nullptr);
        auto* t = n->AddComponent<Engine::RectTransform>();
        t->anchorMin({0, 0});
        t->anchorMax({1, 1});
        t->sizeDelta({0, 0});
        auto it = images.find(std::string(path));
        if (it != images.end()) {
            // A child image over the given part of the panel, anchored in fractions of it.
            Engine::Node* child = Engine::Node::Create("image", n);
            auto* ct = child->AddComponent<Engine::RectTransform>();
            // Anchors of (0, 0) and (0.5, 1), for example, cover the left half of the panel at any
            // size.
            ct->anchorMin(it->second.min);
            ct->anchorMax(it->second.max);
            ct->sizeDelta({0, 0});
            child->AddComponent<Engine::Image>()->color(it->second.color);
        }
        return n->AddComponent<Corvane::UI::UIPanel>();
    }

    struct ImageSpec {
        Engine::Vector2 min, max;
        Engine::Color color;
    };
    std::set<std::string> asyncPaths, refused;
    std::map<std::string, ImageSpec> images;
    std::vector<Corvane::UI::LoadPanelAsyncOperationHandle> tickets;
    Engine::Canvas* canvas = nullptr;

protected:
    Log& log_;
};

// Layers: 0 Background, 1 Mid, 2 Pop, 3 Guide, 4 Toast, 5 Top.
// Panels: Main and Tip on Mid, Back on Background, Full (full screen) and Note on Pop, Bag on Mid
// (full screen); any other path goes to Background.
class UIModuleTest : public FrameworkTest {
protected:
    // The loader is given layerData and table by pointer, so layerData has to be created before
    // it. The screen is reset here and in TearDown, so a test that changes it does not affect the
    // next. The module is only created; a test calls Configure or sets it up itself.
    void SetUp() override {
        FrameworkTest::SetUp();
        Engine::Screen::Reset();
        layerData = Engine::Object::Create<Corvane::UI::UILayerData>();
        // The third value is the layer and the fourth marks full screen: ui/Bag.asset sits on
        // layer 1 and is full screen.
        table.datas = {{"ui/Main.asset", false, 1, false},
                       {"ui/Tip.asset", false, 1, false},
                       {"ui/Back.asset", false, 0, false},
                       {"ui/Full.asset", false, 2, true},
                       {"ui/Bag.asset", false, 1, true},
                       {"ui/Note.asset", false, 2, false}};
        loader = std::make_shared<TestLoader>(layerData, &table, log);
        bridge = std::make_shared<RecordingBridge>(log);
        del = std::make_shared<RecordingDelegate>(log);
        ui = Corvane::Module::CreateInstance<Corvane::UI::UIModule>("UIModule");
    }
    void TearDown() override {
        // The module goes first, while the framework is still up and the log can still take its
        // last entries.
        ui.reset();
        FrameworkTest::TearDown();
        Engine::Screen::Reset();
    }

    // Loader, bridge, delegate and canvas, as a game sets the module up; the log starts empty.
    void Configure() {
        ui->SetAsset(loader);
        ui->SetBridge(bridge);
        ui->SetUIDelegate(del);
        ui->CreateCanvas();
        log.clear();
    }
    // Drops the module for a new one over with, configured as above.
    void Restart(std::shared_ptr<TestLoader> with) {
        // Disposed by hand, because the assignment below creates the new module before it destroys
        // the old one. Bridge and delegate are used again; the new loader should be built on this
        // fixture's layerData, table and log.
        ui->Dispose();
        loader = std::move(with);
        ui = Corvane::Module::CreateInstance<Corvane::UI::UIModule>("UIModule");
        Configure();
    }
    // One frame of the engine and of the module.
    void Frame() {
        StepFrame();
        ui->Update();
    }
    Log Take() {
        Log out;
        // Swapping leaves the same log object in place, now empty, so the references in bridge,
        // delegate and loader stay valid and the next Take holds only newer entries.
        out.swap(log);
        return out;
    }
    Engine::Node* CanvasNode() { return ui->canvas()->node(); }
    float Alpha(std::string_view path) {
        // The result of FindPanel is used unchecked, so the path has to name a panel the module
        // can find. -1 lies outside the range of an alpha and marks a panel without a CanvasGroup.
        auto* group = ui->FindPanel(path)->node()->GetComponent<Engine::CanvasGroup>();
        return group ? group->alpha() : -1.f;
    }
    std::vector<std::string> Visible() {
        // A copy, so later changes in the module do not alter a list the test has taken.
        const auto& list = ui->GetVisibleList();
        return {list.begin(), list.end()};
    }

    // Hides the log member of FrameworkTest, which is reached here as FrameworkTest::log. It is
    // declared first and so destroyed after the members that refer to it.
    Log log;
    Corvane::UI::UILayerData* layerData = nullptr;
    Corvane::UI::PanelCollection table;
    std::shared_ptr<TestLoader> loader;
    std::shared_ptr<RecordingBridge> bridge;
    std::shared_ptr<RecordingDelegate> del;
    std::unique_ptr<Corvane::UI::UIModule> ui;
};

}  // namespace Testing
