// Host::Frame with 1,000 updating components: time per frame and heap allocations
// per frame once the loop has warmed up (target: none).

#include <benchmark/benchmark.h>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Host.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace {

struct Spinner : Engine::Component {
    float angle = 0;
    void FixedUpdate() override { angle += 1; }
    void Update() override { angle += Engine::Time::deltaTime(); }
    void LateUpdate() override { angle *= 0.5f; }
};

void BM_HostFrame(benchmark::State& state) {
    Engine::Host::Reset();
    Engine::Time::UseManualClock(true);
    int pumpCalls = 0;
    Engine::Host::AddPump([&pumpCalls] { ++pumpCalls; });
    for (int i = 0; i < 1000; ++i) Engine::Node::Create("n")->AddComponent<Spinner>();
    for (int i = 0; i < 3; ++i) {  // warm up: Start, fixed steps, buffers at size
        Engine::Time::AdvanceClock(0.02);
        Engine::Host::Frame();
    }

    long before = Bench::Allocations();
    long frames = 0;
    for (auto _ : state) {
        Engine::Time::AdvanceClock(0.02);  // one fixed step per frame
        Engine::Host::Frame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::Allocations() - before) / double(frames);
    benchmark::DoNotOptimize(pumpCalls);
    Engine::Host::Reset();
}
BENCHMARK(BM_HostFrame);

}  // namespace

