// The UI module: show + hide of a loaded panel, the visibility pass over 100 panels, an idle
// module frame, and a widget pool's get + set. Reports heap allocations per operation after
// the warm-up round (none expected on any of these paths).
// At scale: 50,000 widgets got from a new pool, set back and got again (the first get, which
// instantiates every item, is the reference for the other two), and 1,000 FindPanel lookups
// among 10 and among 10,000 loaded panels (the 10 the reference).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/Module.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "ui/NodeView.h"
#include "ui/WidgetPool.h"
#include "ui/UIModule.h"
#include "ui/UIPanel.h"

namespace {

using namespace Corvane::UI;

class Loader final : public UIAsset {
public:
    using UIAsset::UIAsset;
    UIPanel* LoadPanel(Engine::RectTransform* parent, std::string_view) override {
        Engine::Node* n = Engine::Node::Create("panel", parent->node());
        n->AddComponent<Engine::RectTransform>();
        return n->AddComponent<UIPanel>();
    }
    bool LoadPanelAsync(const LoadPanelAsyncOperationHandle&) override { return false; }
};

class NullBridge final : public IViewBridge {
public:
    bool Subscribe(std::string_view, UIPanel*) override { return true; }
    bool UnSubscribe(std::string_view) override { return true; }
    void OnLoad(std::string_view) override {}
    void OnShow(std::string_view) override {}
    void OnHide(std::string_view) override {}
    void OnClose(std::string_view) override {}
    void OnBecameVisible(std::string_view) override { ++calls; }
    void OnBecameInvisible(std::string_view) override { ++calls; }
    void OnHideAsync(std::string_view, const PanelAsyncOperationHandle&) override {}
    void OnCloseAsync(std::string_view, const PanelAsyncOperationHandle&) override {}
    void Dispose() override {}
    int64_t calls = 0;
};

// A module with its canvas and `panels` panels shown on the middle layers (long paths, so
// a copied path would allocate).
struct Setup {
    explicit Setup(int panels) {
        Engine::Host::Reset();
        layers = Engine::Object::Create<UILayerData>();
        PanelCollection table;
        for (int i = 0; i < panels; ++i)
            table.datas.push_back({"Assets/Project/UI/Panels/Panel" + std::to_string(i) + ".asset", false, 1 + i % 3, false});
        ui = Corvane::Module::CreateInstance<UIModule>("UIModule");
        ui->SetAsset(std::make_shared<Loader>(layers, &table));
        ui->SetBridge(bridge);
        ui->CreateCanvas();
        for (const auto& d : table.datas) {
            paths.push_back(d.path);
            ui->Show(d.path);
        }
    }
    ~Setup() {
        ui.reset();
        Engine::Host::Reset();
    }
    UILayerData* layers = nullptr;
    std::shared_ptr<NullBridge> bridge = std::make_shared<NullBridge>();
    std::unique_ptr<UIModule> ui;
    std::vector<std::string> paths;
};

template <class Round>
void Measure(benchmark::State& state, int perRound, Round round) {
    round();  // warm-up
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        round();
        ops += perRound;
    }
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}

void ShowHideLoaded(benchmark::State& state) {
    Setup s(1);
    const std::string& p = s.paths[0];
    Measure(state, 2, [&] {
        s.ui->Hide(p);
        s.ui->Show(p);
    });
}
BENCHMARK(ShowHideLoaded);

// Each hide or show of the top panel changes its layer's top shown panel, so each runs one
// visibility pass over every panel.
void VisibilityPass100(benchmark::State& state) {
    Setup s(100);
    const std::string& top = s.paths.back();
    Measure(state, 2, [&] {
        s.ui->Hide(top);
        s.ui->Show(top);
    });
}
BENCHMARK(VisibilityPass100)->Unit(benchmark::kMicrosecond);

void IdleModuleFrame(benchmark::State& state) {
    Setup s(10);
    Measure(state, 1, [&] { s.ui->Update(); });
}
BENCHMARK(IdleModuleFrame);

class Item final : public NodeView {
protected:
    void InitComponents() override {}
};
class List final : public NodeView {
protected:
    void InitComponents() override {}
};

// A list view with a pool of items made from its one child; taken apart with the engine state.
struct PoolSetup {
    PoolSetup() {
        Engine::Host::Reset();
        Engine::Node* root = Engine::Node::Create("List");
        Engine::Node* item = Engine::Node::Create("Item", root);
        list->SetNode(root);
        pool = list->CreateWidgetPool<Item>(item, root);
    }
    ~PoolSetup() {
        list->ClearFields();
        list.reset();
        Engine::Host::Reset();
    }
    std::shared_ptr<List> list = std::make_shared<List>();
    WidgetPool<Item>* pool = nullptr;
};

void WidgetPoolGetSet(benchmark::State& state) {
    PoolSetup s;
    std::vector<std::shared_ptr<Item>> out;
    out.reserve(16);
    Measure(state, 32, [&] {
        for (int i = 0; i < 16; ++i) out.push_back(s.pool->Get());
        for (auto& v : out) s.pool->Set(v);
        out.clear();
    });
}
BENCHMARK(WidgetPoolGetSet);

// ---- at scale ----
enum class PoolPhase { FirstGet, SetBack, GetAgain };

// Each iteration times one phase over 50,000 items; the phases before it run untimed.
void WidgetPool50k(benchmark::State& state, PoolPhase phase) {
    constexpr int count = 50000;
    std::vector<std::shared_ptr<Item>> out;
    out.reserve(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<PoolSetup>();
        auto getAll = [&] {
            for (int i = 0; i < count; ++i) out.push_back(s->pool->Get());
        };
        auto setAll = [&] {
            for (auto& v : out) s->pool->Set(v);
            out.clear();
        };
        if (phase != PoolPhase::FirstGet) getAll();
        if (phase == PoolPhase::GetAgain) setAll();
        state.ResumeTiming();
        if (phase == PoolPhase::SetBack) setAll();
        else getAll();
        state.PauseTiming();
        out.clear();
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK_CAPTURE(WidgetPool50k, FirstGet, PoolPhase::FirstGet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WidgetPool50k, SetBack, PoolPhase::SetBack)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WidgetPool50k, GetAgain, PoolPhase::GetAgain)->Unit(benchmark::kMillisecond);

// 1,000 lookups of paths spread over the loaded ones.
void FindPanel1000(benchmark::State& state) {
    Setup s(int(state.range(0)));
    const size_t step = s.paths.size() / 1000 + 1;
    Measure(state, 1000, [&] {
        size_t at = 0;
        for (int i = 0; i < 1000; ++i, at = (at + step) % s.paths.size())
            benchmark::DoNotOptimize(s.ui->FindPanel(s.paths[at]));
    });
}
BENCHMARK(FindPanel1000)->Arg(10)->Arg(10000)->ArgName("panels")->Unit(benchmark::kMicrosecond);

}  // namespace
