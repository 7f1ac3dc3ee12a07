// Tweens: N live Tween.DoGoto<float, Target*> tweens (0 -> 1 over 30 s, OutQuad, auto-run,
// captureless accessors), 20 warm-up frames, then 200 scheduler passes at 16 ms: ns per tween
// update and allocations per frame, beside tweeny (the same tweens, step(16)) and a
// struct-of-arrays loop. Targets are contiguous, or scattered: each alone on its cache line,
// the tweens made in shuffled target order, as a game's objects lie in memory (the loop then
// writes through the same pointers). TweensThroughPointers gives the accessors as function
// pointers, which the step calls indirectly. Resident memory per live tween beside tweeny's
// runs first, while the pools are empty. Then create + end + recycle with N live tweens (bare,
// or with an onComplete and an id), KillTweens() over 100k, and the pass in which the members
// of one parallel all end.
#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "bench/common/ResidentMemory.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "tween/Tween.h"

namespace {

using namespace LumoTween;

struct Target {
    float value = 0;
};
constexpr float kDelta = 0.016f;
constexpr int kFrames = 200;

float Get(Target* t) { return t->value; }
void Set(Target* t, float v) { t->value = v; }
constexpr auto kGet = [](Target* t) { return t->value; };
constexpr auto kSet = [](Target* t, float v) { t->value = v; };

// The targets of one run: contiguous, or each on its own cache line in shuffled order.
struct alignas(64) Line {
    Target target;
};
struct Targets {
    Targets(size_t n, bool scattered) {
        if (!scattered) {
            contiguous.resize(n);
            for (Target& t : contiguous) at.push_back(&t);
            return;
        }
        lines.resize(n);
        for (Line& l : lines) at.push_back(&l.target);
        std::shuffle(at.begin(), at.end(), std::mt19937(7));
    }
    std::vector<Target> contiguous;
    std::vector<Line> lines;
    std::vector<Target*> at;  // in the order the tweens are made
};

// A clean engine whose frame delta is 16 ms, so the scheduler can be run pass by pass.
TweenScheduler& FreshScheduler() {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    Engine::Time::AdvanceClock(kDelta);
    Engine::Host::Frame();
    return *Tween::GetScheduler();
}

// Captureless lambdas, or the same accessors as function pointers.
void Start(const std::vector<Target*>& targets, bool pointers = false) {
    for (Target* t : targets) {
        auto h = pointers ? Tween::DoGoto<float, Target*>(t, 0, 1, 30, Get, Set, false)
                          : Tween::DoGoto<float, Target*>(t, 0, 1, 30, kGet, kSet, false);
        Tween::SetEase(h, Ease::OutQuad);
    }
}

void Report(benchmark::State& state, int64_t updates, int64_t allocs, int64_t frames) {
    state.counters["ns/update"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
}

// ---- memory per live tween (first, while the pools are empty)

void MemoryPerTween(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    TweenScheduler& s = FreshScheduler();
    if (ContextPool<TweenContext<float, Target*>>::Shared().idleCount() > 0) {
        state.SkipWithError("run before the other tween benchmarks: the pool holds contexts");
        return;
    }
    Targets targets(n, false);
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Resident();
        Start(targets.at);
        s.Update();  // started: in the run list
        grown = Bench::Resident() - before;
    }
    state.counters["bytes/tween"] = double(grown) / double(n);
    Tween::KillTweens();
}
BENCHMARK(MemoryPerTween)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// tweeny's tweens of the same targets, each writing its value through its target's pointer.
std::vector<tweeny::tween<float>> MakeTweeny(const Targets& targets) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(targets.at.size());
    for (Target* t : targets.at)
        tweens.push_back(tweeny::from(0.f).to(1.f).during(30000).via(tweeny::easing::quadraticOut).onStep([t](float v) {
            t->value = v;
            return false;
        }));
    return tweens;
}

void MemoryPerTweenTweeny(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    Targets targets(n, false);
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Resident();
        std::vector<tweeny::tween<float>> tweens = MakeTweeny(targets);
        for (auto& t : tweens) t.step(16);
        grown = Bench::Resident() - before;
    }
    state.counters["bytes/tween"] = double(grown) / double(n);
}
BENCHMARK(MemoryPerTweenTweeny)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the per-frame pass

void RunTweens(benchmark::State& state, bool pointers) {
    const size_t n = size_t(state.range(0));
    TweenScheduler& s = FreshScheduler();
    Targets targets(n, state.range(1) != 0);
    Start(targets.at, pointers);
    for (int i = 0; i < 20; ++i) s.Update();
    int64_t updates = 0, allocs = 0, frames = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        for (int f = 0; f < kFrames; ++f) s.Update();
        allocs += Bench::Allocations() - before;
        frames += kFrames;
        updates += int64_t(n) * kFrames;
        state.PauseTiming();  // the same tweens again from 0, so no loop ends in the measured frames
        Tween::KillTweens();
        Start(targets.at, pointers);
        for (int i = 0; i < 20; ++i) s.Update();
        state.ResumeTiming();
    }
    Report(state, updates, allocs, frames);
    Tween::KillTweens();
}
void Tweens(benchmark::State& state) { RunTweens(state, false); }
void TweensThroughPointers(benchmark::State& state) { RunTweens(state, true); }

// {n, scattered}
void Layouts(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "scattered"});
    for (int64_t scattered : {0, 1})
        for (int64_t n : {100000, 1000000}) b->Args({n, scattered});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(Tweens)->Apply(Layouts);
BENCHMARK(TweensThroughPointers)->Apply(Layouts);

void Tweeny(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    Targets targets(n, state.range(1) != 0);
    std::vector<tweeny::tween<float>> tweens = MakeTweeny(targets);
    for (int i = 0; i < 20; ++i)
        for (auto& t : tweens) t.step(16);
    int64_t updates = 0, allocs = 0, frames = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        for (int f = 0; f < kFrames; ++f)
            for (auto& t : tweens) t.step(16);
        allocs += Bench::Allocations() - before;
        frames += kFrames;
        updates += int64_t(n) * kFrames;
        state.PauseTiming();
        tweens = MakeTweeny(targets);
        state.ResumeTiming();
    }
    Report(state, updates, allocs, frames);
}
BENCHMARK(Tweeny)->Apply(Layouts);

// The least a pass must do, over arrays, writing each value through its target's pointer.
void StructOfArrays(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    Targets targets(n, state.range(1) != 0);
    std::vector<float> time(n, 0), duration(n, 30), from(n, 0), to(n, 1);
    int64_t updates = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            for (size_t i = 0; i < n; ++i) {
                const float t = time[i] + kDelta;
                time[i] = t;
                const float a = t / duration[i];
                const float v = (to[i] - from[i]) * (a * (2 - a)) + from[i];
                Target* p = targets.at[i];
                if (v != p->value) p->value = v;
            }
        }
        updates += int64_t(n) * kFrames;
        std::fill(time.begin(), time.end(), 0.f);
    }
    Report(state, updates, 0, 1);
}
BENCHMARK(StructOfArrays)->Apply(Layouts);

// ---- life

// One tween made, run, ended and recycled while n others are listed: 1000 such tweens per
// round, each made without auto-run, run (listed with its record), then stopped (recycled).
// With callbacks, each is also given an onComplete and an id, which it gives back when recycled.
void CreateEndRecycle(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const bool callbacks = state.range(1) != 0;
    TweenScheduler& s = FreshScheduler();
    Targets targets(n, false), extra(1000, false);
    Start(targets.at);
    s.Update();  // the n tweens are running
    std::vector<ITweenContext<float, Target*>> made(extra.at.size());
    auto round = [&] {
        for (size_t i = 0; i < extra.at.size(); ++i) {
            auto h = Tween::DoGoto<float, Target*>(extra.at[i], 0, 1, 30, kGet, kSet, false, false);
            if (callbacks) Tween::SetId(Tween::OnComplete(h, [](ITweenContext<>) {}), "made");
            made[i] = Tween::Run(h);
        }
        for (auto& h : made) Tween::Stop(h);
    };
    for (int i = 0; i < 5; ++i) round();
    int64_t ops = 0;
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        round();
        ops += int64_t(extra.at.size());
    }
    const int64_t allocs = Bench::Allocations() - before;
    state.counters["ns/op"] = benchmark::Counter(double(ops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/op"] = double(allocs) / double(ops ? ops : 1);
    Tween::KillTweens();
}
BENCHMARK(CreateEndRecycle)
    ->ArgNames({"n", "callbacks"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

void KillTweens100k(benchmark::State& state) {
    TweenScheduler& s = FreshScheduler();
    Targets targets(100000, false);
    Start(targets.at);
    s.Update();
    Tween::KillTweens();
    int64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Start(targets.at);
        s.Update();
        const int64_t before = Bench::Allocations();
        state.ResumeTiming();
        Tween::KillTweens();
        allocs += Bench::Allocations() - before;
    }
    state.counters["allocs"] = double(allocs) / double(state.iterations());
}
BENCHMARK(KillTweens100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// The pass in which n waits of one parallel all end (ns per member), beside the same n waits
// ending on their own: what the group adds to their ends.
void EndTogether(benchmark::State& state, bool grouped) {
    const size_t n = size_t(state.range(0));
    TweenScheduler& s = FreshScheduler();
    int64_t ends = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ITweenGroup g = Tween::Parallel();
        for (size_t i = 0; i < n; ++i) {
            if (grouped) Tween::NewContext(g, [] { return Tween::DoWait(kDelta); });
            else Tween::DoWait(kDelta);
        }
        Tween::Run(g);
        s.Update();  // started
        s.Update();  // past the delay: the next pass ends them
        state.ResumeTiming();
        s.Update();
        state.PauseTiming();
        if (s.runCount() != 0 || g) state.SkipWithError("the waits did not all end in one pass");
        ends += int64_t(n);
        state.ResumeTiming();
    }
    state.counters["ns/member"] = benchmark::Counter(double(ends), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void ParallelMembersEnd(benchmark::State& state) { EndTogether(state, true); }
void LoneTweensEnd(benchmark::State& state) { EndTogether(state, false); }
BENCHMARK(ParallelMembersEnd)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoneTweensEnd)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
