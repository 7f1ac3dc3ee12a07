// Awaiting operations from coroutines. The package's own awaiter contract (IsCompleted,
// OnCompleted, GetResult) is AssetsAsyncSupport::IAwaiter<T>; `co_await op` on a
// std::shared_ptr to any Operation goes through it and the engine's adapter.
//
// Continuations run in order inside the operation's completion. For bundles and asset handles
// they are dropped when the host's play state changed between awaiting and completion.
// AssetsAsyncSupport2 gives the same contract over the engine's asynchronous bundle requests.
#pragma once

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "assets/AssetOperation.h"
#include "assets/AssetsHelper.h"
#include "assets/Operation.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/core/Application.h"
#include "engine/core/Task.h"

namespace LumoAsset {

namespace AwaitDetail {
// Runs the queued continuations front to back (also those queued meanwhile), then pools the queue.
inline void RunAndRecycle(ActionQueue* q, bool run) {
    for (size_t i = 0; run && i < q->size(); ++i) {
        std::function<void()> next = std::move((*q)[i]);  // the queue may grow meanwhile
        next();
    }
    q->clear();
    AssetsHelper::RecycleActionQueue(q);
}

// Where both awaiters keep their continuations: after completion one runs at once (the queue
// went back to the pool), before it waits in the pooled queue.
class QueuedContinuations {
protected:
    void Enqueue(bool completed, std::function<void()> continuation) {
        if (!continuation) throw std::invalid_argument("continuation");
        if (completed) {
            continuation();
            return;
        }
        calls->push_back(std::move(continuation));
    }
    ActionQueue* calls = nullptr;
};
}  // namespace AwaitDetail

class AssetsAsyncSupport {
public:
    template <class T>
    class IAwaiter {
    public:
        virtual ~IAwaiter() = default;
        virtual bool IsCompleted() const = 0;
        virtual std::shared_ptr<T> GetResult() const = 0;  // throws "The task is not finished yet" before completion
        virtual void OnCompleted(std::function<void()> continuation) = 0;
        virtual void UnsafeOnCompleted(std::function<void()> continuation) = 0;
    };

    template <class T>
    class AssetOperationAwaiter : public IAwaiter<T>,
                                  public Engine::Awaitable<AssetOperationAwaiter<T>>,
                                  AwaitDetail::QueuedContinuations {
    public:
        explicit AssetOperationAwaiter(std::shared_ptr<T> target) : task(std::move(target)) {
            if (task == nullptr) throw std::invalid_argument("task");
            start_playing = Engine::Application::isPlaying();
            completeAt = task->completionCount() + (task->isDone() ? 0 : 1);
            if (task->isDone()) return;  // nothing to wait for: no queue, no handler
            calls = AssetsHelper::AllocateActionQueue();
            const bool dropOnPlayChange = std::is_base_of_v<AssetOperation, T> ||
                                          dynamic_cast<const AssetOperation*>(task.get()) != nullptr;
            task->AddCompleted([q = calls, playing = start_playing, dropOnPlayChange](Operation&) {
                AwaitDetail::RunAndRecycle(q, !(dropOnPlayChange && Engine::Application::isPlaying() != playing));
            });
        }

        // Completed once the target has completed since the awaiter was made, even if a shared
        // operation was re-armed meanwhile (its done flag is then clear again).
        bool IsCompleted() const override { return task->completionCount() >= completeAt; }
        std::shared_ptr<T> GetResult() const override {
            if (!IsCompleted()) Engine::ThrowTaskNotFinished();
            return task;
        }
        void OnCompleted(std::function<void()> continuation) override { Enqueue(IsCompleted(), std::move(continuation)); }
        void UnsafeOnCompleted(std::function<void()> continuation) override { OnCompleted(std::move(continuation)); }

    private:
        std::shared_ptr<T> task;
        uint64_t completeAt = 0;  // the target's completion count that completes this awaiter
        bool start_playing = false;
    };

    template <class T>
    static AssetOperationAwaiter<T> GetAwaiter(std::shared_ptr<T> target) {
        return AssetOperationAwaiter<T>(std::move(target));
    }
};

class AssetsAsyncSupport2 {
public:
    // Over an engine request (bundle open, asset load, scene load); no play-state check.
    template <class T>
    class AsyncOperationAwaiter : public AssetsAsyncSupport::IAwaiter<T>,
                                  public Engine::Awaitable<AsyncOperationAwaiter<T>>,
                                  AwaitDetail::QueuedContinuations {
    public:
        explicit AsyncOperationAwaiter(std::shared_ptr<T> target) : task(std::move(target)) {
            if (task == nullptr) throw std::invalid_argument("task");
            calls = AssetsHelper::AllocateActionQueue();
            task->OnCompleted([q = calls] { AwaitDetail::RunAndRecycle(q, true); });
        }

        bool IsCompleted() const override { return task->isDone(); }
        std::shared_ptr<T> GetResult() const override {
            if (!task->isDone()) Engine::ThrowTaskNotFinished();
            return task;
        }
        void OnCompleted(std::function<void()> continuation) override { Enqueue(task->isDone(), std::move(continuation)); }
        void UnsafeOnCompleted(std::function<void()> continuation) override { OnCompleted(std::move(continuation)); }

    private:
        std::shared_ptr<T> task;
    };

    template <class T>
        requires std::derived_from<T, Engine::AsyncRequest>
    static AsyncOperationAwaiter<T> GetAwaiter(std::shared_ptr<T> target) {
        return AsyncOperationAwaiter<T>(std::move(target));
    }
};

// What `co_await op` produces: the awaiter and the engine's adapter over it, in place.
template <class T>
class OperationAwait {
public:
    explicit OperationAwait(std::shared_ptr<T> op) : awaiter_(std::move(op)), adapter_(awaiter_) {}
    OperationAwait(const OperationAwait&) = delete;
    OperationAwait& operator=(const OperationAwait&) = delete;

    bool await_ready() { return adapter_.await_ready(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
        return adapter_.await_suspend(handle);
    }
    std::shared_ptr<T> await_resume() { return adapter_.await_resume(); }

private:
    AssetsAsyncSupport::AssetOperationAwaiter<T> awaiter_;
    Engine::AwaitAdapter<AssetsAsyncSupport::AssetOperationAwaiter<T>> adapter_;
};

template <class T>
    requires std::derived_from<T, Operation>
OperationAwait<T> operator co_await(std::shared_ptr<T> op) {
    return OperationAwait<T>(std::move(op));
}

}  // namespace LumoAsset
