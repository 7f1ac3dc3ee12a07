// AwaitQueue<Awaiter>: the continuations of an awaiter, in a queue taken from a static pool,
// and Link, the completion callback the awaiter attaches to what it awaits. The link runs the
// queue once, in order, and gives it back. A link dropped without running (what it awaits
// ended otherwise) gives the queue back too, and the tasks waiting in it, which can no longer
// resume, are freed by the next Task::FreeAbandoned. While the link runs, Running() tells the
// awaiter that what it awaits completed, even when a callback before the link has since reset,
// rerun or recycled it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Task.h"
#include "engine/pool/Pool.h"

namespace Engine {

struct ContinuationQueue {
    std::vector<std::function<void()>> actions;
    uint32_t use = 0;  // advanced each time the queue goes back to its pool
    bool running = false;  // its link is running it
};

struct ContinuationQueueTag;
using ContinuationQueuePool = StaticPool<SilentPool<ContinuationQueue, ContinuationQueueTag>>;

template <class Awaiter>
class AwaitQueue {
public:
    // The completion callback; any arguments it is called with are ignored.
    class Link {
    public:
        explicit Link(std::shared_ptr<ContinuationQueue> q) : q_(std::move(q)) {}
        Link(Link&&) noexcept = default;
        template <class... A>
        void operator()(A&&...) {
            if (!q_) return;  // ran before: a second completion resumes nothing
            Back back{std::move(q_)};
            back.q->running = true;
            auto& actions = back.q->actions;
            for (std::size_t i = 0; i < actions.size(); ++i)
                if (actions[i]) actions[i]();
        }
        ~Link() {
            if (!q_) return;
            for (auto& action : q_->actions) Abandon(action);
            Back{std::move(q_)};
        }

    private:
        std::shared_ptr<ContinuationQueue> q_;
    };

    Link Attach() {
        std::shared_ptr<ContinuationQueue> q = ContinuationQueuePool::Get();
        queue_ = q.get();
        use_ = q->use;
        return Link(std::move(q));
    }

    bool Running() const { return queue_ && queue_->use == use_ && queue_->running; }

    // Queues a continuation; one that can never run (the link is gone) is given up at once.
    void Add(std::function<void()> continuation) {
        if (queue_ && queue_->use == use_) queue_->actions.push_back(std::move(continuation));
        else Abandon(continuation);
    }

private:
    struct Back {
        std::shared_ptr<ContinuationQueue> q;
        ~Back() {
            q->actions.clear();
            q->running = false;
            ++q->use;
            ContinuationQueuePool::Set(std::move(q));
        }
    };

    static void Abandon(std::function<void()>& continuation) {
        if (auto* resume = continuation.template target<typename AwaitAdapter<Awaiter>::Resume>()) resume->Abandon();
    }

    ContinuationQueue* queue_ = nullptr;  // pooled, never freed: a stale pointer is safe to test
    uint32_t use_ = 0;
};

}  // namespace Engine
