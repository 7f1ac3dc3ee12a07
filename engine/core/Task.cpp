/*
 * Keeps the live coroutine frames by task id, through which tasks are tested, counted and freed. A
 * promise enters itself when constructed and leaves when destroyed, so normal finishing and forced
 * destruction share one path. Abandon only queues a task and token; FreeAbandoned later destroys
 * the frames still waiting on that await.
 */
#include "engine/core/Task.h"

#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Console.h"

namespace Engine {
namespace {

struct Registry {
    std::unordered_map<uint64_t, std::coroutine_handle<Task::promise_type>> live;
    std::vector<std::pair<uint64_t, uint64_t>> abandoned;  // task, token
    uint64_t nextId = 1;
    uint64_t nextToken = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void ThrowTaskNotFinished() { throw std::logic_error(kTaskNotFinished); }

Task::promise_type::promise_type() : id(registry().nextId++) {
    registry().live.emplace(id, std::coroutine_handle<promise_type>::from_promise(*this));
}

Task::promise_type::~promise_type() { registry().live.erase(id); }

void Task::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Console::Exception(e.what());
    } catch (...) {
        Console::Exception("Unknown exception");
    }
}

bool Task::IsAlive(uint64_t id) { return registry().live.count(id) != 0; }

size_t Task::liveCount() { return registry().live.size(); }

uint64_t Task::NextWaitToken() { return registry().nextToken++; }

void Task::Abandon(uint64_t task, uint64_t token) { registry().abandoned.emplace_back(task, token); }

void Task::FreeAbandoned() {
    auto& r = registry();
    // Freeing a frame destroys its locals, which may give up further awaits.
    for (size_t i = 0; i < r.abandoned.size(); ++i) {
        // Copied out, because destroy can reach Abandon and reallocate the vector; the loop
        // rereads the size, so pairs added this way are handled in the same pass.
        const auto [task, token] = r.abandoned[i];
        auto it = r.live.find(task);
        // A task that has moved on holds 0 or a newer token: for the pair (7, 3), task 7 with
        // waitToken 4 is kept.
        if (it != r.live.end() && it->second.promise().waitToken == token) it->second.destroy();
    }
    r.abandoned.clear();
}

void Task::DestroyAll() {
    registry().abandoned.clear();
    auto& live = registry().live;
    // Destroying a frame erases it from the map (and may, through its locals, start others).
    while (!live.empty()) live.begin()->second.destroy();
}

}  // namespace Engine
