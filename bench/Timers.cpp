// Timers: resident memory per live Tick(1000, -1) timer over 1M of them (target 200 bytes);
// the per-frame pass over 100k and 1M live Tick(1000, -1) timers (20 warm-up frames,
// then 200 TimerScheduler.Update() at 16 ms; targets 2 ns per timer at 100k and 3 ns at 1M,
// no allocation), beside a struct-of-arrays loop doing the least the pass must do (elapsed +=
// scaled delta, compared with the due time). Delay + Stop with 1k and 100k timers live, bare
// or with an onComplete and an id (target 200 ns, and 100k within 1.5x of 1k), KillTimers()
// over 100k (target 20 ms), and the pass in which the members of one parallel all end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "bench/common/ResidentMemory.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "timer/TickTimerContext.h"
#include "timer/TimeEx.h"
#include "timer/TimerScheduler.h"

namespace {

using LumoTimer::TimeEx;

constexpr int WarmUp = 20;
constexpr int Frames = 200;

// A clean engine whose frame delta reads 16 ms, and the scheduler of a fresh "Timer" node.
LumoTimer::TimerScheduler& Fresh() {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    Engine::Time::AdvanceClock(0.016);
    Engine::Host::Frame();
    return *TimeEx::GetScheduler();
}

void StartTicks(int64_t count) {
    for (int64_t i = 0; i < count; ++i) TimeEx::Tick(1000, -1);
}

// First, while the pool is empty: its contexts stay when the timers end.
void BM_MemoryPerTimer(benchmark::State& state) {
    const int64_t count = state.range(0);
    Fresh();
    if (LumoTimer::TimerPool<LumoTimer::TickTimerContext>::Of().idleCount() > 0) {
        state.SkipWithError("run before the other timer benchmarks: the pool holds contexts");
        return;
    }
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Resident();
        StartTicks(count);
        grown = Bench::Resident() - before;
    }
    state.counters["bytes/timer"] = double(grown) / double(count);
    Engine::Host::Reset();
}
BENCHMARK(BM_MemoryPerTimer)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void PerTimer(benchmark::State& state, int64_t count, int64_t allocations) {
    state.counters["ns/timer"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
    state.counters["allocs"] = double(allocations);
}

void BM_TimerPass(benchmark::State& state) {
    const int64_t count = state.range(0);
    LumoTimer::TimerScheduler& scheduler = Fresh();
    StartTicks(count);
    for (int i = 0; i < WarmUp; ++i) scheduler.Update();
    const int64_t before = Bench::Allocations();
    for (auto _ : state) scheduler.Update();
    PerTimer(state, count, Bench::Allocations() - before);
    Engine::Host::Reset();
}
BENCHMARK(BM_TimerPass)->Arg(100000)->Arg(1000000)->Iterations(Frames)->Unit(benchmark::kMicrosecond);

void BM_StructOfArrays(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::vector<float> elapsed(count, 0.f), scale(count, 1.f), due(count, 1000.f);
    const float delta = 0.016f;
    int64_t fired = 0;
    auto pass = [&] {
        for (int64_t i = count; i-- > 0;) {
            elapsed[i] += scale[i] * delta;
            fired += elapsed[i] >= due[i];
        }
    };
    for (int i = 0; i < WarmUp; ++i) pass();
    const int64_t before = Bench::Allocations();
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(fired);
    PerTimer(state, count, Bench::Allocations() - before);
}
BENCHMARK(BM_StructOfArrays)->Arg(100000)->Arg(1000000)->Iterations(Frames)->Unit(benchmark::kMicrosecond);

// With callbacks, each delay is also given an onComplete and an id, which it gives back when stopped.
void BM_DelayStop(benchmark::State& state) {
    Fresh();
    StartTicks(state.range(0));
    const bool callbacks = state.range(1) != 0;
    auto once = [callbacks] {
        LumoTimer::ITimerContext t = TimeEx::Delay(1);
        if (callbacks) TimeEx::SetId(TimeEx::OnComplete(t, [](LumoTimer::ITimerContext) {}), "made");
        TimeEx::Stop(t);
    };
    once();  // the context the loop reuses
    const int64_t before = Bench::Allocations();
    for (auto _ : state) once();
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(state.iterations());
    Engine::Host::Reset();
}
BENCHMARK(BM_DelayStop)
    ->ArgNames({"n", "callbacks"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kNanosecond);

void BM_KillTimers(benchmark::State& state) {
    Fresh();
    for (auto _ : state) {
        state.PauseTiming();
        StartTicks(state.range(0));
        state.ResumeTiming();
        TimeEx::KillTimers();
    }
    Engine::Host::Reset();
}
BENCHMARK(BM_KillTimers)->Arg(100000)->Unit(benchmark::kMillisecond);

// The pass in which n delays of one parallel all end (ns per member), beside the same n delays
// ending on their own: what the group adds to their ends.
void EndTogether(benchmark::State& state, bool grouped) {
    const int64_t count = state.range(0);
    LumoTimer::TimerScheduler& scheduler = Fresh();
    int64_t ends = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LumoTimer::ITimerGroup g = TimeEx::Parallel();
        for (int64_t i = 0; i < count; ++i) {
            if (grouped) g.NewContext([] { return TimeEx::Delay(0.016f); });
            else TimeEx::Delay(0.016f);
        }
        g.Run();  // the members start; the first pass ends them all
        state.ResumeTiming();
        scheduler.Update(0.016f);
        state.PauseTiming();
        if (scheduler.timerCount() != 0 || g) state.SkipWithError("the delays did not all end in one pass");
        ends += count;
        state.ResumeTiming();
    }
    state.counters["ns/member"] = benchmark::Counter(double(ends), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Host::Reset();
}
void BM_ParallelMembersEnd(benchmark::State& state) { EndTogether(state, true); }
void BM_LoneDelaysEnd(benchmark::State& state) { EndTogether(state, false); }
BENCHMARK(BM_ParallelMembersEnd)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoneDelaysEnd)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
