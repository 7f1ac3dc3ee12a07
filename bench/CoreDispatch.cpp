// Framework core per-frame paths: Launcher dispatch, module tick, event publication, and
// preference saves, with heap allocations per operation ("allocs/op").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/Events.h"
#include "core/Launcher.h"
#include "core/Modules.h"
#include "core/Prefs.h"
#include "engine/core/Application.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/io/KeyValueStore.h"

namespace Bench {

struct Pref {
    int level = 0;
};
ENGINE_TYPE(Pref, void) { type.Field("level", &Pref::level); }

}  // namespace Bench

namespace {

using namespace Corvane;

// Runs the loop and reports the heap allocations made per iteration.
template <class F>
void Measure(benchmark::State& state, F&& op) {
    op();  // warm up: first-use growth is not steady state
    // Read after the warm-up call, so first-use growth stays out of the difference. Dividing by
    // the iterations gives an average: 500 allocations over 1,000 runs show as 0.5.
    long long before = Bench::Allocations();
    for (auto _ : state) op();
    state.counters["allocs/op"] =
        benchmark::Counter(double(Bench::Allocations() - before) / double(state.iterations()));
}

// The receiver for both dispatch paths: Hit takes no argument for the launcher, On takes the
// event's arguments.
struct Counter {
    long long n = 0;
    void Hit() { ++n; }
    void On(IEventArgs*) { ++n; }
};

void LauncherDispatch1000(benchmark::State& state) {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    Launcher::ResetEvents();
    Launcher::Instance();
    // Sized before binding and not resized afterwards, because each binding is given the address
    // of an element.
    std::vector<Counter> counters(1000);
    for (Counter& c : counters) Launcher::BindUpdate(Launcher::Action::Bind<&Counter::Hit>(&c));
    Measure(state, [] {
        // The manual clock moves only by this step, so each measured operation is one whole engine
        // frame of 16 ms, however long it really takes.
        Engine::Time::AdvanceClock(0.016);
        Engine::Host::Frame();
    });
    benchmark::DoNotOptimize(counters[999].n);
    Launcher::ResetEvents();
    Engine::Host::Reset();
}
BENCHMARK(LauncherDispatch1000);

class Ticking : public UpdateModule {
public:
    long long ticks = 0;

protected:
    void Awake() override {}
    void OnUpdate() override { ++ticks; }
    void OnDispose() override {}
};

void ModuleTick100(benchmark::State& state) {
    Modules modules;
    // The names are distinct, while the second argument cycles through 0 to 6, so modules 0 and 7
    // both get 0.
    for (int i = 0; i < 100; ++i) modules.CreateModule<Ticking>(std::to_string(i), i % 7);
    Measure(state, [&] { modules.Update(); });
    modules.Dispose();
}
BENCHMARK(ModuleTick100);

void Publish(benchmark::State& state) {
    Events::Reset();
    std::vector<Counter> counters(size_t(state.range(0)));
    for (Counter& c : counters) Events::Subscribe("tick", Events::Action::Bind<&Counter::On>(&c));
    // Message and arguments are made once, outside the measured call, so the count covers
    // publishing alone.
    const std::string message = "tick";
    IEventArgs args;
    Measure(state, [&] { Events::Publish(message, &args); });
    benchmark::DoNotOptimize(counters[0].n);
    Events::Reset();
}
BENCHMARK(Publish)->Arg(1)->Arg(100);

void PrefsSave(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-bench-prefs").string();
    std::filesystem::remove_all(folder);
    Engine::Application::persistentDataPath(folder);
    Engine::KeyValueStore::CloseDefault();
    Prefs::Reset();
    int level = 0;
    Measure(state, [&] {
        // With argument 1 the warm-up saves level 1 and the loop 2, 3 and so on; with 0 every save
        // repeats level 0.
        if (changed) ++level;
        Prefs::Save("bench", "entry", Bench::Pref{level});
    });
    state.SetLabel(changed ? "changed" : "unchanged");
    Prefs::Reset();
    // The store is closed before its folder is deleted, as it was before the run, so neither run
    // works on the other's open store.
    Engine::KeyValueStore::CloseDefault();
    std::filesystem::remove_all(folder);
}
BENCHMARK(PrefsSave)->Arg(0)->Arg(1);

}  // namespace
