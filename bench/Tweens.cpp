// Tweens: N live Tween.DoGoto<float, Target*> tweens (0 -> 1 over 30 s, OutQuad, auto-run,
// captureless accessors on contiguous targets), 20 warm-up frames, then 200 scheduler passes at
// 16 ms: ns per tween update and allocations per frame, beside tweeny (the same tweens, step(16))
// and a struct-of-arrays loop. TweensThroughPointers is the same with the accessors given as
// function pointers, which the step calls indirectly. Then create + end + recycle with N live
// tweens, KillTweens() over 100k, and the pass in which the members of one parallel all end.
#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>

#include <cstdint>
#include <vector>

#include "bench/common/AllocationCounter.h"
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

// A clean engine whose frame delta is 16 ms, so the scheduler can be run pass by pass.
TweenScheduler& FreshScheduler() {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    Engine::Time::AdvanceClock(kDelta);
    Engine::Host::Frame();
    return *Tween::GetScheduler();
}

// Captureless lambdas, or the same accessors as function pointers.
void Start(std::vector<Target>& targets, bool pointers = false) {
    for (Target& t : targets) {
        auto h = pointers ? Tween::DoGoto<float, Target*>(&t, 0, 1, 30, Get, Set, false)
                          : Tween::DoGoto<float, Target*>(&t, 0, 1, 30, kGet, kSet, false);
        Tween::SetEase(h, Ease::OutQuad);
    }
}

void Report(benchmark::State& state, int64_t updates, int64_t allocs, int64_t frames) {
    state.counters["ns/update"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
}

void RunTweens(benchmark::State& state, bool pointers) {
    const size_t n = size_t(state.range(0));
    TweenScheduler& s = FreshScheduler();
    std::vector<Target> targets(n);
    Start(targets, pointers);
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
        Start(targets, pointers);
        for (int i = 0; i < 20; ++i) s.Update();
        state.ResumeTiming();
    }
    Report(state, updates, allocs, frames);
    Tween::KillTweens();
}
void Tweens(benchmark::State& state) { RunTweens(state, false); }
void TweensThroughPointers(benchmark::State& state) { RunTweens(state, true); }
BENCHMARK(Tweens)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TweensThroughPointers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void Tweeny(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<Target> targets(n);
    auto make = [&] {
        std::vector<tweeny::tween<float>> tweens;
        tweens.reserve(n);
        for (Target& t : targets)
            tweens.push_back(tweeny::from(0.f).to(1.f).during(30000).via(tweeny::easing::quadraticOut).onStep([&t](float v) {
                t.value = v;
                return false;
            }));
        return tweens;
    };
    std::vector<tweeny::tween<float>> tweens = make();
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
        tweens = make();
        state.ResumeTiming();
    }
    Report(state, updates, allocs, frames);
}
BENCHMARK(Tweeny)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void StructOfArrays(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<Target> targets(n);
    std::vector<float> time(n, 0), duration(n, 30), from(n, 0), to(n, 1);
    int64_t updates = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            for (size_t i = 0; i < n; ++i) {
                const float t = time[i] + kDelta;
                time[i] = t;
                const float a = t / duration[i];
                const float v = (to[i] - from[i]) * (a * (2 - a)) + from[i];
                if (v != targets[i].value) targets[i].value = v;
            }
        }
        updates += int64_t(n) * kFrames;
        std::fill(time.begin(), time.end(), 0.f);
    }
    Report(state, updates, 0, 1);
}
BENCHMARK(StructOfArrays)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One tween made, run, ended and recycled while n others are listed: 1000 such tweens per
// round, each made without auto-run, run (listed with its record), then stopped (recycled).
void CreateEndRecycle(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    TweenScheduler& s = FreshScheduler();
    std::vector<Target> targets(n), extra(1000);
    Start(targets);
    s.Update();  // the n tweens are running
    std::vector<ITweenContext<float, Target*>> made(extra.size());
    auto round = [&] {
        for (size_t i = 0; i < extra.size(); ++i)
            made[i] = Tween::Run(Tween::DoGoto<float, Target*>(&extra[i], 0, 1, 30, kGet, kSet, false, false));
        for (auto& h : made) Tween::Stop(h);
    };
    for (int i = 0; i < 5; ++i) round();
    int64_t ops = 0;
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        round();
        ops += int64_t(extra.size());
    }
    const int64_t allocs = Bench::Allocations() - before;
    state.counters["ns/op"] = benchmark::Counter(double(ops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/op"] = double(allocs) / double(ops ? ops : 1);
    Tween::KillTweens();
}
BENCHMARK(CreateEndRecycle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void KillTweens100k(benchmark::State& state) {
    TweenScheduler& s = FreshScheduler();
    std::vector<Target> targets(100000);
    Start(targets);
    s.Update();
    Tween::KillTweens();
    int64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Start(targets);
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
