// Priority queue: enqueue then dequeue of n = 1,024 nodes with scattered priorities, and a
// re-prioritisation of a queued node. Reports heap allocations per operation (none expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "core/PriorityQueue.h"

static std::atomic<int64_t> allocations{0};

// Kept out of line: inlined into one call site, g++ mistakes the malloc/free pair for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Node : Corvane::IPriorityQueueNode<int> {
    int priority() const override { return p; }
    void priority(int v) override { p = v; }
    int32_t position() const override { return pos; }
    void position(int32_t v) override { pos = v; }
    int64_t insertPosition() const override { return stamp; }
    void insertPosition(int64_t v) override { stamp = v; }
    int p = 0;
    int32_t pos = 0;
    int64_t stamp = 0;
};

constexpr int N = 1024;

std::vector<int> Priorities() {
    std::mt19937 random(42);
    std::vector<int> p(N);
    for (int& v : p) v = int(random() % 256);  // many equal priorities, as module priorities are
    return p;
}

void EnqueueDequeue1024(benchmark::State& state) {
    std::vector<Node> nodes(N);
    const std::vector<int> prio = Priorities();
    Corvane::PriorityQueue<Node, int> queue(N);
    int64_t before = 0;
    int64_t ops = 0;
    for (auto _ : state) {
        if (ops == N * 2) before = allocations.load();  // after the first, warm-up round
        for (int i = 0; i < N; ++i) queue.Enqueue(&nodes[size_t(i)], prio[size_t(i)]);
        for (int i = 0; i < N; ++i) benchmark::DoNotOptimize(queue.Dequeue());
        ops += N * 2;
    }
    const int64_t counted = ops > N * 2 ? ops - N * 2 : 1;
    state.counters["allocs/op"] = double(allocations.load() - before) / double(counted);
    state.SetItemsProcessed(ops);
}
BENCHMARK(EnqueueDequeue1024);

void UpdatePriorityIn1024(benchmark::State& state) {
    std::vector<Node> nodes(N);
    const std::vector<int> prio = Priorities();
    Corvane::PriorityQueue<Node, int> queue(N);
    for (int i = 0; i < N; ++i) queue.Enqueue(&nodes[size_t(i)], prio[size_t(i)]);
    std::mt19937 random(7);
    const int64_t before = allocations.load();
    int64_t ops = 0;
    for (auto _ : state) {
        Node& n = nodes[random() % N];
        queue.UpdatePriority(&n, int(random() % 256));
        ++ops;
    }
    state.counters["allocs/op"] = double(allocations.load() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}
BENCHMARK(UpdatePriorityIn1024);

}  // namespace
