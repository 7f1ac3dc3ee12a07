// The await support of TimeEx: the awaiter contract (IAwaiter) and the awaiter that
// TimeEx::GetAwaiter hands out (ITimerContextAwaitor), usable with co_await in an Engine::Task.
// Its continuations wait in a queue taken from a static pool; the completion callback attached
// to the context runs them in order and gives the queue back. When the context ends otherwise,
// the callback is dropped with it: the queue goes back to the pool and the awaiting routines,
// which can no longer resume, are freed after the current pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Task.h"
#include "engine/pool/Pool.h"
#include "timer/TimerContext.h"

namespace LumoTimer {

struct ContinuationQueue {
    std::vector<std::function<void()>> actions;
    uint32_t use = 0;  // advanced each time the queue goes back to its pool
};

struct AwaitTag;
using ContinuationQueuePool = Engine::StaticPool<Engine::SilentPool<ContinuationQueue, AwaitTag>>;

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
    void OnCompleted(std::function<void()> continuation) override {
        if (queue_ && queue_->use == use_) {
            queue_->actions.push_back(std::move(continuation));
        } else {  // no context to wait for: this await can never complete
            Abandon(continuation);
        }
    }
    void UnsafeOnCompleted(std::function<void()> continuation) override { OnCompleted(std::move(continuation)); }
    H GetResult() const override { return op_; }

    // The completion callback for the context (TimeEx::GetAwaiter).
    ContextAction Attach() {
        std::shared_ptr<ContinuationQueue> q = ContinuationQueuePool::Get();
        queue_ = q.get();
        use_ = q->use;
        return Link{std::move(q)};
    }

private:
    struct Link {
        std::shared_ptr<ContinuationQueue> q;
        Link(std::shared_ptr<ContinuationQueue> queue) : q(std::move(queue)) {}
        Link(Link&&) noexcept = default;
        void operator()(ITimerContext) {
            Back back{std::move(q)};
            auto& actions = back.q->actions;
            for (std::size_t i = 0; i < actions.size(); ++i)
                if (actions[i]) actions[i]();
        }
        ~Link() {
            if (!q) return;
            for (auto& action : q->actions) Abandon(action);
            Back{std::move(q)};
        }
    };
    struct Back {
        std::shared_ptr<ContinuationQueue> q;
        ~Back() {
            q->actions.clear();
            ++q->use;
            ContinuationQueuePool::Set(std::move(q));
        }
    };

    // An Engine::Task waiting on a continuation that will never be called is freed later.
    static void Abandon(std::function<void()>& continuation) {
        if (auto* resume = continuation.template target<typename Engine::AwaitAdapter<ITimerContextAwaitor>::Resume>())
            resume->Abandon();
    }

    H op_;
    ContinuationQueue* queue_ = nullptr;  // pooled: never freed, so a stale pointer is safe to test
    uint32_t use_ = 0;
};

}  // namespace LumoTimer
