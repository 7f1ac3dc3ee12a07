// A plain priority-queue node with an int priority, for the queue's tests and benchmark.
#pragma once

#include <cstdint>

#include "core/PriorityQueue.h"

namespace Testing {

struct PriorityNode : Corvane::IPriorityQueueNode<int> {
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

}  // namespace Testing
