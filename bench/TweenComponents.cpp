// Tween components: 1,000 TweenComponents loaded from one template, each a sequence of three
// actors tweening its node's dial (0.032 s each, eased, or two of them on an animation curve;
// authored onTick and onComplete listeners on a counter), replayed: Play on every component,
// then engine frames of 16 ms until all have completed. Reports µs per component replay and
// allocations per replay after a warm-up, beside the same groups built by hand through the
// facade and replayed with Tween::ReStart.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "tween/Tween.h"
#include "tween/TweenComponent.h"

namespace BenchTweenComponents {

using namespace LumoTween;

struct Dial : Engine::Component {
    float value = 0;
};

struct Counter : Engine::Component {
    int ticks = 0;
    int completes = 0;
    void Tick(ITweenContext<>, float, float) { ++ticks; }
    void Complete(ITweenContext<>) { ++completes; }
};

float Get(Engine::Ref<Dial> d) { return d ? d->value : 0; }
void Set(Engine::Ref<Dial> d, float v) {
    if (d) d->value = v;
}

struct DialActor : TweenComponentActor<float, Dial> {
    float to = 1;
    Context OnCreate() override { return Tween::DoGoto<float, Target>(target, 0, to, duration, Get, Set, false); }
};

}  // namespace BenchTweenComponents

using BenchTweenComponents::Counter;
using BenchTweenComponents::Dial;
using BenchTweenComponents::DialActor;
using LumoTween::TweenComponentContextActor;

ENGINE_TYPE(Dial, Engine::Component) {}
ENGINE_TYPE(Counter, Engine::Component) {
    type.EventMethod("Tick", &Counter::Tick).EventMethod("Complete", &Counter::Complete);
}
ENGINE_TYPE(DialActor, TweenComponentContextActor) {
    DialActor::Describe(type);
    type.Field("to", &DialActor::to);
}

namespace {

using namespace LumoTween;
using BenchTweenComponents::Get;
using BenchTweenComponents::Set;

constexpr int kComponents = 1000;
constexpr float kDelta = 0.016f;
constexpr float kDuration = 0.032f;

// {0}: the actors' curveType, 0 (an ease) or 1 (an animation curve).
const char* kPanel = R"({"id": 1, "name": "Panel", "components": [{"id": 2, "type": "Dial"}, {"id": 3, "type": "Counter"},
  {"id": 4, "type": "TweenComponent", "data": {"actors": [
    {"type": "DialActor", "data": {"duration": 0.032, "to": 1, "curveType": {0}, "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}},
    {"type": "DialActor", "data": {"duration": 0.032, "to": 2, "ease": 8}},
    {"type": "DialActor", "data": {"duration": 0.032, "to": 0, "curveType": {0}, "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}}],
   "onTick": {"calls": [{"target": 3, "method": "Tick"}]},
   "onComplete": {"calls": [{"target": 3, "method": "Complete"}]}}}]})";

// One engine frame of 16 ms: the scheduler's pass among the nodes' other updates.
void Pass() {
    Engine::Time::AdvanceClock(kDelta);
    Engine::Host::Frame();
}

void Clean() {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
}

void Report(benchmark::State& state, int64_t replays, int64_t allocs, int64_t passes) {
    state.counters["per_component"] = benchmark::Counter(double(replays), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/replay"] = double(allocs) / double(replays ? replays : 1);
    state.counters["passes/replay"] = double(passes) / double(state.iterations());
}

void TweenComponents(benchmark::State& state) {
    Clean();
    std::string text = kPanel;
    for (std::size_t at; (at = text.find("{0}")) != std::string::npos;) text.replace(at, 3, std::to_string(state.range(0)));
    auto panel = Engine::Template::Parse(text);
    std::vector<TweenComponent*> components;
    std::vector<Counter*> counters;
    for (int i = 0; i < kComponents; ++i) {
        Engine::Node* node = panel->Instantiate();
        components.push_back(node->GetComponent<TweenComponent>());
        counters.push_back(node->GetComponent<Counter>());
    }
    // Each component counts on its own counter.
    auto sum = [&] {
        int total = 0;
        for (Counter* c : counters) total += c->completes;
        return total;
    };
    for (int i = 0; i < 3; ++i) {  // warm-up: pools, lists and callback nodes at their size
        for (TweenComponent* c : components) c->Play();
        for (int p = 0; p < 1000 && sum() < (i + 1) * kComponents; ++p) Pass();
    }
    int completes = sum();
    int64_t replays = 0, allocs = 0, passes = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        const int target = completes + kComponents;
        for (TweenComponent* c : components) c->Play();
        int p = 0;
        for (; p < 1000 && sum() < target; ++p) Pass();
        completes = sum();
        allocs += Bench::Allocations() - before;
        replays += kComponents;
        passes += p;
    }
    Report(state, replays, allocs, passes);
    if (completes != (3 + int(state.iterations())) * kComponents) state.SkipWithError("a replay did not complete");
    Engine::Host::Reset();
}
BENCHMARK(TweenComponents)->ArgName("curves")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The same three-tween sequences built by hand, replayed through the facade.
void HandBuiltSequences(benchmark::State& state) {
    Clean();
    std::vector<Engine::Node*> nodes;
    std::vector<ITweenGroup> groups;
    int completes = 0;
    for (int i = 0; i < kComponents; ++i) {
        Engine::Node* node = Engine::Node::Create("Panel");
        Engine::Ref<Dial> dial = node->AddComponent<Dial>();
        ITweenGroup g = Tween::Sequence();
        for (float to : {1.f, 2.f, 0.f})
            Tween::NewContext(g, [dial, to] { return Tween::DoGoto<float, Engine::Ref<Dial>>(dial, 0, to, kDuration, Get, Set, false); });
        Tween::SetAutoCycle(g, false);
        Tween::OnComplete(g, [&completes](ITweenContext<>) { ++completes; });
        Tween::Run(g);
        groups.push_back(g);
    }
    for (int i = 0; i < 1000 && completes < kComponents; ++i) Pass();
    for (int w = 0; w < 2; ++w) {
        const int target = completes + kComponents;
        for (ITweenGroup g : groups) Tween::ReStart(g);
        for (int p = 0; p < 1000 && completes < target; ++p) Pass();
    }
    int64_t replays = 0, allocs = 0, passes = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        const int target = completes + kComponents;
        for (ITweenGroup g : groups) Tween::ReStart(g);
        int p = 0;
        for (; p < 1000 && completes < target; ++p) Pass();
        allocs += Bench::Allocations() - before;
        replays += kComponents;
        passes += p;
    }
    Report(state, replays, allocs, passes);
    for (ITweenGroup g : groups) Tween::Recycle(g);
    Engine::Host::Reset();
}
BENCHMARK(HandBuiltSequences)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
