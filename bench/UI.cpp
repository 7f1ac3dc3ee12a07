// UI hit testing and bindings: PolygonOverlap on a 16-gon (target under 50 ns) and a 256-gon
// (under 0.6 us), a raycast over a canvas of 200 images (under 25 us), and a bind + dispose
// cycle of an owner's button and custom bindings. Each reports heap allocations per operation
// after a warm-up round (none expected).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "tests/common/UiNodes.h"
#include "ui/Empty4Raycast.h"
#include "ui/UIEventHelper.h"

namespace {

using namespace Engine;

// Runs body once to warm up, then per iteration, and reports allocations per iteration.
template <class F>
void Measure(benchmark::State& state, F&& body) {
    body();
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        body();
        ++ops;
    }
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
}

void PolygonOverlap(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<Vector2> polygon;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        polygon.emplace_back(float(100 * std::cos(a)), float(100 * std::sin(a)));
    }
    float x = 3, y = 7;
    Measure(state, [&] {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(Corvane::UI::Empty4Raycast::PolygonOverlap(polygon, x, y));
    });
}
BENCHMARK(PolygonOverlap)->Arg(16)->Arg(256);

// 20 panels of 10 images each (200 graphics), overlapping at the point cast.
void Raycast200(benchmark::State& state) {
    Host::Reset();
    Node* canvas = Testing::MakeCanvas(1080, 1920)->node();
    for (int p = 0; p < 20; ++p) {
        Node* panel = Testing::AddRect(canvas, "Panel", {float(p * 10), float(p * 10), 800, 800})->node();
        for (int i = 0; i < 10; ++i)
            Testing::AddRect(panel, "Image", {float(i * 20), float(i * 20), 300, 300})->node()->AddComponent<Image>();
    }
    std::vector<RaycastResult> results;
    size_t hits = 0;
    Measure(state, [&] {
        results.clear();
        PointerInput::RaycastAll({400, 400}, results);
        hits = results.size();
    });
    state.counters["hits"] = double(hits);
    Host::Reset();
}
BENCHMARK(Raycast200)->Unit(benchmark::kMicrosecond);

void BindDispose(benchmark::State& state) {
    Host::Reset();
    Corvane::UI::UIEventHelper::Reset();
    Button* button = Node::Create("Button")->AddComponent<Button>();
    Corvane::UI::IUIEventOwner owner;
    int calls = 0;
    Measure(state, [&] {
        Corvane::UI::UIEventHelper::BindButton(&owner, button, [&calls] { ++calls; });
        Corvane::UI::UIEventHelper::Bind(&owner, nullptr, [&calls] { ++calls; });
        Corvane::UI::UIEventHelper::DisposeUIEvents(&owner);
    });
    benchmark::DoNotOptimize(calls);
    Corvane::UI::UIEventHelper::Reset();
    Host::Reset();
}
BENCHMARK(BindDispose);

}  // namespace
