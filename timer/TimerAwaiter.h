// The await support of TimeEx: the awaiter contract (IAwaiter) and the awaiter that
// TimeEx::GetAwaiter hands out (ITimerContextAwaitor), usable with co_await in an Engine::Task.
// Its continuations wait in a queue taken from a static pool; the completion callback attached
// to the context runs them in order and gives the queue back. When the context ends otherwise,
// the callback is dropped with it: the queue goes back to the pool and the awaiting routines,
// which can no longer resume, are freed after the current pass.
#pragma once

#include <functional>

#include "engine/core/AwaitQueue.h"
#include "timer/TimerContext.h"

namespace LumoTimer {

using Engine::ContinuationQueuePool;

// The contract of an awaiter, with the completion notifications.
template <class TResult>
class IAwaiter {
public:
    virtual bool IsCompleted() const = 0;
    virtual TResult GetResult() const = 0;
    virtual void OnCompleted(std::function<void()> continuation) = 0;
    virtual void UnsafeOnCompleted(std::function<void()> continuation) = 0;

protected:
    ~IAwaiter() = default;
};

template <class H>
class ITimerContextAwaitor final : public IAwaiter<H>, public Engine::Awaitable<ITimerContextAwaitor<H>> {
public:
    explicit ITimerContextAwaitor(H op) : op_(op) {}

    bool IsCompleted() const override {
        TimerContextBase* c = op_.Get();
        return c && c->isDone();
    }
    // A continuation with no context to wait for is given up at once: that await can never complete.
    void OnCompleted(std::function<void()> continuation) override { queue_.Add(std::move(continuation)); }
    void UnsafeOnCompleted(std::function<void()> continuation) override { queue_.Add(std::move(continuation)); }
    H GetResult() const override { return op_; }

    // The completion callback for the context (TimeEx::GetAwaiter).
    ContextAction Attach() { return queue_.Attach(); }

private:
    H op_;
    Engine::AwaitQueue<ITimerContextAwaitor> queue_;
};

}  // namespace LumoTimer
