// Tween values: Calculate per value type and mode (allocations after the first call, which
// makes the Bezier weight array), and 100k float tweens (OutQuad, 30 s) stepped in order at
// 16 ms per frame, beside a struct-of-arrays loop doing the same arithmetic.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "tween/TweenValueContext.h"

namespace {

using namespace LumoTween;
using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector4;

// Spreads one number over the components as k, 2k, 3k, 4k, so Value<Vector3>(10) is {10, 20, 30}
// and no two components of a nonzero value are equal. The last branch serves Rect, and any type
// added to the benchmarks must be constructible from four floats or get a branch of its own.
template <class T>
T Value(float k) {
    if constexpr (std::is_same_v<T, float>) return k;
    else if constexpr (std::is_same_v<T, Vector2>) return {k, 2 * k};
    else if constexpr (std::is_same_v<T, Vector3>) return {k, 2 * k, 3 * k};
    else if constexpr (std::is_same_v<T, Vector4>) return {k, 2 * k, 3 * k, 4 * k};
    else if constexpr (std::is_same_v<T, Color>) return {k, 2 * k, 3 * k, 4 * k};
    else return {k, 2 * k, 3 * k, 4 * k};
}

template <class T>
void Calculate(benchmark::State& state) {
    // The benchmark argument is the enum value that Modes cast to int, so the two casts must stay
    // in step.
    const TweenType mode = TweenType(state.range(0));
    ArrayBuffer<T> points;
    std::vector<T> pts;
    for (int i = 0; i < 8; ++i) pts.push_back(Value<T>(float(i)));
    points.Read(pts);
    const T start = Value<T>(0), end = Value<T>(10), strength = Value<T>(1);
    auto once = [&](float p) {
        return ValueCalculator<T>::Calculate(mode, start, end, p, start, 1, true, strength, 10, 1, 5, 2, &points);
    };
    benchmark::DoNotOptimize(once(0.5f));  // the weight array exists from here on
    const int64_t before = Bench::Allocations();
    float p = 0;
    for (auto _ : state) {
        // Sweeps progress in steps of 0.01 and wraps to 0.01 from about 0.99, so the calls don't
        // all repeat one input. The 0 that p starts from is never passed.
        p = p >= 0.99f ? 0.01f : p + 0.01f;
        benchmark::DoNotOptimize(once(p));
    }
    // A total for the whole run, not a figure per call.
    state.counters["allocs"] = double(Bench::Allocations() - before);
    state.SetItemsProcessed(state.iterations());
}

void Modes(benchmark::internal::Benchmark* b) {
    b->ArgName("mode");
    for (TweenType m : {TweenType::Normal, TweenType::Shake, TweenType::Punch, TweenType::Jump, TweenType::Bezier, TweenType::Array})
        b->Arg(int(m));
}
BENCHMARK(Calculate<float>)->Apply(Modes);
BENCHMARK(Calculate<Vector2>)->Apply(Modes);
BENCHMARK(Calculate<Vector3>)->Apply(Modes);
BENCHMARK(Calculate<Vector4>)->Apply(Modes);
BENCHMARK(Calculate<Color>)->Apply(Modes);
BENCHMARK(Calculate<Rect>)->Apply(Modes);

// ---- 100k float tweens stepped in order
struct Target {
    float value = 0;
};
using FloatTween = TweenContext<float, Target*>;
constexpr float kDelta = 0.016f;

// The step state of each tween, dense in step order beside its context.
struct alignas(64) Record {
    FloatTween* ctx;
    FloatTween::Line line;
};

void FloatTweens(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<Target> targets(n);
    std::vector<FloatTween*> tweens(n);
    // Sized once and never grown, because the address of each line is handed to its context below;
    // targets is held to the same rule.
    std::vector<Record> records(n);
    auto& pool = ContextPool<FloatTween>::Shared();
    for (size_t i = 0; i < n; ++i) {
        FloatTween* c = pool.Get();
        c->Config(&targets[i], 0, 1, 30, [](Target* t) { return t->value; }, [](Target* t, float v) { t->value = v; }, false);
        c->SetEvaluator(Ease::OutQuad);
        c->Run();
        tweens[i] = c;
        records[i].ctx = c;
        c->MoveLine(&records[i].line);
    }
    // One accessor is chosen from the first record for all of them. This holds because every tween
    // is configured with the same two lambdas, and it needs n to be at least 1 and the lines
    // already moved into the records.
    const PointerAccess<float, Target*> access(StepKindAt(records[0].line.head.kind));
    auto frame = [&] {
        for (Record& r : records) {
            auto rest = [&r](float duration, float e, float src) {
                r.ctx->FinishStep(duration, e, src, kDelta);
                r.ctx->RefreshFast();
            };
            // A true result ends the record's step here. Otherwise the context takes the full
            // Update, and RefreshFast follows it as it does in rest.
            if (FloatTween::FastStep<Ease::OutQuad>([&r]() -> FloatTween::Line& { return r.line; }, kDelta, access, rest)) continue;
            r.ctx->Update(kDelta);
            r.ctx->RefreshFast();
        }
    };
    for (int i = 0; i < 20; ++i) frame();
    int64_t steps = 0, allocs = 0;
    for (auto _ : state) {
        const int64_t before = Bench::Allocations();
        // 200 frames advance 3.2 s, so even the first round, after 20 warm-up frames, stops at
        // 3.52 s of the 30.
        for (int i = 0; i < 200; ++i) frame();
        allocs += Bench::Allocations() - before;
        steps += int64_t(n) * 200;
        state.PauseTiming();
        for (FloatTween* c : tweens) c->Run();  // the next round starts over: no loop end in 200 frames
        // Steps the restarted tweens twice while the clock is paused, so their first updates after
        // Run are not timed.
        for (int i = 0; i < 2; ++i) frame();
        state.ResumeTiming();
    }
    // Inverting the rate gives seconds per step: 20,000,000 steps in 0.04 s yield 2e-9, that is 2
    // ns.
    state.counters["ns/step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = double(allocs);
    for (FloatTween* c : tweens) {
        // Detaches the context from its record before it goes back to the pool, since records is
        // destroyed when this function returns.
        c->MoveLine(nullptr);
        c->Recycle();
    }
}
BENCHMARK(FloatTweens)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same arithmetic over plain arrays.
void StructOfArrays(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<Target> targets(n);
    std::vector<float> time(n, 0), duration(n, 30), from(n, 0), to(n, 1);
    std::vector<Target*> target(n);
    for (size_t i = 0; i < n; ++i) target[i] = &targets[i];
    int64_t steps = 0;
    for (auto _ : state) {
        for (int f = 0; f < 200; ++f) {
            for (size_t i = 0; i < n; ++i) {
                const float t = time[i] + kDelta;
                time[i] = t;
                const float a = t / duration[i];
                // OutQuad written out: halfway, a = 0.5 gives 0.5 * 1.5 = 0.75. There is no clamp,
                // as a stays near 0.107 at most (3.2 / 30).
                const float v = (to[i] - from[i]) * (a * (2 - a)) + from[i];
                if (v != target[i]->value) target[i]->value = v;
            }
        }
        steps += int64_t(n) * 200;
        // Restarts every tween for the next round; this fill is inside the timed region.
        std::fill(time.begin(), time.end(), 0.f);
    }
    state.counters["ns/step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StructOfArrays)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
