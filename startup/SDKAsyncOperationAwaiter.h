// AOTHelper::SDKAsyncOperationAwaiter<T>: the awaiter of an AOTAsyncOperation (an HttpPost),
// so game code can co_await a post inside an Engine::Task:
//   std::shared_ptr<HttpPost> post = co_await AOTHelper::Post("login", fields);
// It resumes once, on completion, and at once when the operation is already done.
#pragma once

#include <concepts>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/Awaiter.h"
#include "startup/AOTAsyncOperation.h"
#include "startup/AOTHelper.h"

namespace AOT {

template <class T>
class AOTHelper::SDKAsyncOperationAwaiter : public Corvane::IAwaiter<std::shared_ptr<T>> {
public:
    explicit SDKAsyncOperationAwaiter(std::shared_ptr<T> task) : state_(std::make_shared<State>()) {
        if (!task) throw std::invalid_argument("task");
        state_->task = std::move(task);
        if (state_->task->isDone()) return;
        // Chained after the handler already set, which keeps being called first.
        std::function<void()> before = std::move(state_->task->completed);
        state_->task->completed = [before = std::move(before), state = state_] {
            if (before) before();
            Task_completed(*state);
        };
    }

    bool IsCompleted() const override { return state_->task->isDone(); }
    void OnCompleted(std::function<void()> continuation) override {
        if (IsCompleted()) return continuation();
        state_->calls.push_back(std::move(continuation));
    }
    std::shared_ptr<T> GetResult() override {
        if (!IsCompleted()) Engine::ThrowTaskNotFinished();
        return state_->task;
    }

private:
    struct State {
        std::shared_ptr<T> task;
        std::deque<std::function<void()>> calls;  // continuations, first in first out
    };

    static void Task_completed(State& state) {
        while (!state.calls.empty()) {
            std::function<void()> call = std::move(state.calls.front());
            state.calls.pop_front();
            call();
        }
    }

    std::shared_ptr<State> state_;  // shared with the completion handler, which may outlive us
};

template <class T>
    requires std::derived_from<T, AOTAsyncOperation>
std::unique_ptr<Corvane::IAwaiter<std::shared_ptr<T>>> AOTHelper::GetAwaiter(std::shared_ptr<T> operation) {
    return std::make_unique<SDKAsyncOperationAwaiter<T>>(std::move(operation));
}

// co_await on a shared AOTAsyncOperation (found through the operation's namespace).
template <class T>
    requires std::derived_from<T, AOTAsyncOperation>
Corvane::AwaiterAwait<std::shared_ptr<T>> operator co_await(std::shared_ptr<T> operation) {
    return Corvane::AwaiterAwait<std::shared_ptr<T>>(AOTHelper::GetAwaiter(std::move(operation)));
}

}  // namespace AOT
