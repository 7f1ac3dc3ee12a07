// Priority queue: enqueue then dequeue of n = 1,024 nodes with scattered priorities, and a
// re-prioritisation of a queued node. Reports heap allocations per operation (none expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "core/PriorityQueue.h"
#include "tests/common/PriorityNode.h"

namespace {

using Node = Testing::PriorityNode;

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
        if (ops == N * 2) before = Bench::Allocations();  // after the first, warm-up round
        for (int i = 0; i < N; ++i) queue.Enqueue(&nodes[size_t(i)], prio[size_t(i)]);
        for (int i = 0; i < N; ++i) benchmark::DoNotOptimize(queue.Dequeue());
        ops += N * 2;
    }
    const int64_t counted = ops > N * 2 ? ops - N * 2 : 1;
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(counted);
    state.SetItemsProcessed(ops);
}
BENCHMARK(EnqueueDequeue1024);

void UpdatePriorityIn1024(benchmark::State& state) {
    std::vector<Node> nodes(N);
    const std::vector<int> prio = Priorities();
    Corvane::PriorityQueue<Node, int> queue(N);
    for (int i = 0; i < N; ++i) queue.Enqueue(&nodes[size_t(i)], prio[size_t(i)]);
    std::mt19937 random(7);
    const int64_t before = Bench::Allocations();
    int64_t ops = 0;
    for (auto _ : state) {
        Node& n = nodes[random() % N];
        queue.UpdatePriority(&n, int(random() % 256));
        ++ops;
    }
    state.counters["allocs/op"] = double(Bench::Allocations() - before) / double(ops ? ops : 1);
    state.SetItemsProcessed(ops);
}
BENCHMARK(UpdatePriorityIn1024);

}  // namespace
