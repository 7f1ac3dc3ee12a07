// A post's answer on its way into `text`: the most bytes the frame loop's thread holds while an
// answer of 60 MiB arrives and is kept (target: one answer's worth, not two).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/Launcher.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "startup/AOTHelper.h"
#include "tests/common/LoopbackServer.h"

namespace {
// Bytes held by this thread's allocations, and their peak since the last reset.
thread_local int64_t held = 0;
thread_local int64_t peak = 0;
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

[[gnu::noinline]] void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    held += int64_t(malloc_usable_size(p));
    if (held > peak) peak = held;
    return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p != nullptr) held -= int64_t(malloc_usable_size(p));
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

void Frame() {
    Engine::Time::AdvanceClock(0.016);
    Engine::Host::Frame();
}

void AnswerPeak(benchmark::State& state) {
    Engine::Host::Reset();
    Corvane::Launcher::ResetEvents();
    Engine::Time::UseManualClock(true);
    Corvane::Launcher::Instance();
    EngineTest::LoopbackServer server;
    const size_t size = size_t(60) << 20;
    server.Serve("/answer", std::string(size, 'a'));
    double most = 0;
    for (auto _ : state) {
        const int64_t before = held;
        peak = held;
        auto post = AOT::AOTHelper::PostWithoutBaseUrl(server.Url("/answer"), std::nullopt);
        while (!post->isDone()) Frame();
        if (!post->text() || post->text()->size() != size) state.SkipWithError("no answer");
        most = std::max(most, double(peak - before));
    }
    state.counters["peak/answer"] = most / double(size);
}
BENCHMARK(AnswerPeak)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
