// The bootstrap's extras for game code: the frames of 100 posts in flight (their requests held
// by a loopback server; target: no allocation per frame), and clearing a view that owns 10
// timers and 10 tweens while 10,000 other tweens run (target: at most 100 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/Launcher.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "startup/AOTHelper.h"
#include "startup/AOTView.h"
#include "tests/common/LoopbackServer.h"
#include "timer/TimeEx.h"
#include "tween/Tween.h"

namespace {

using LumoTimer::TimeEx;
using LumoTween::Tween;

void Frame() {
    Engine::Time::AdvanceClock(0.016);
    Engine::Host::Frame();
}

void Fresh() {
    Engine::Host::Reset();
    Corvane::Launcher::ResetEvents();
    Engine::Time::UseManualClock(true);
    Corvane::Launcher::Instance();
    Frame();
}

void PostsInFlight(benchmark::State& state) {
    Fresh();
    EngineTest::LoopbackServer server;
    server.Hold("/held", "ok");
    std::vector<std::shared_ptr<AOT::HttpPost>> posts;
    for (int i = 0; i < 100; ++i) posts.push_back(AOT::AOTHelper::PostWithoutBaseUrl(server.Url("/held"), std::nullopt));
    server.WaitForHeld("/held", 0);
    for (int i = 0; i < 20; ++i) Frame();  // every request sent and waiting
    // The server answers on threads of its own; only the frame loop's thread counts.
    int64_t before = Bench::ThreadAllocations();
    for (auto _ : state) Frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(double(Bench::ThreadAllocations() - before), benchmark::Counter::kAvgIterations);
    server.Release("/held");
    for (int i = 0; i < 500 && !posts.back()->isDone(); ++i) Frame();
    if (!posts.back()->isDone()) state.SkipWithError("posts did not finish");
}
BENCHMARK(PostsInFlight)->Iterations(200);

struct Box {
    float v = 0;
};
float GetV(Box* b) { return b->v; }
void SetV(Box* b, float v) { b->v = v; }

class View : public AOT::AOTView {
protected:
    void InitComponents() override {}
    void OnLoad() override {}
    void OnShow() override {}
    void OnHide() override {}
    void OnClose() override {}
};

void ClearViewAmongTweens(benchmark::State& state) {
    Fresh();
    std::vector<Box> boxes(10000);
    int other = 0;
    for (Box& b : boxes) Tween::AddTo(Tween::DoGoto<float, Box*>(&b, 0, 1, 1e6f, GetV, SetV, false), &other);
    Box own[10];
    auto view = std::make_shared<View>();
    for (auto _ : state) {
        state.PauseTiming();
        for (Box& b : own) {
            TimeEx::AddTo(TimeEx::Delay(1e6f), view.get());
            Tween::AddTo(Tween::DoGoto<float, Box*>(&b, 0, 1, 1e6f, GetV, SetV, false), view.get());
        }
        Frame();  // the new tweens run
        state.ResumeTiming();
        view->ClearFields();
    }
    Tween::KillTweens();
    TimeEx::KillTimers();
}
BENCHMARK(ClearViewAmongTweens)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
