// The framework's awaiter contract and its co_await form.
//   IAwaiter<T>     IsCompleted / OnCompleted(continuation) / GetResult; IAwaiter<> gives nothing
//   IAwaitable<T>   an object that hands out a boxed awaiter of itself
//   co_await x      on any IAwaitable, inside an Engine::Task: resumes on the main thread once the
//                   awaiter completes, or goes on at once when it already has
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Task.h"

namespace Corvane {

// ---- contracts ----
template <class T = void>
class IAwaiter {
public:
    virtual ~IAwaiter() = default;
    virtual bool IsCompleted() const = 0;
    // Runs continuation once the awaiter completes; at once when it already has.
    virtual void OnCompleted(std::function<void()> continuation) = 0;
    virtual void UnsafeOnCompleted(std::function<void()> continuation) { OnCompleted(std::move(continuation)); }
    virtual T GetResult() = 0;
};

template <class T = void>
class IAwaitable {
public:
    virtual ~IAwaitable() = default;
    virtual std::unique_ptr<IAwaiter<T>> GetAwaiter() const = 0;
};

// ---- co_await ----
// Holds the boxed awaiter and the engine's adapter over it for the length of one await.
template <class T>
class AwaiterAwait {
public:
    explicit AwaiterAwait(std::unique_ptr<IAwaiter<T>> awaiter)
        : awaiter_(std::move(awaiter)), adapter_(*awaiter_) {}
    AwaiterAwait(const AwaiterAwait&) = delete;
    AwaiterAwait& operator=(const AwaiterAwait&) = delete;

    bool await_ready() { return adapter_.await_ready(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
        return adapter_.await_suspend(handle);
    }
    T await_resume() { return adapter_.await_resume(); }

private:
    std::unique_ptr<IAwaiter<T>> awaiter_;
    Engine::AwaitAdapter<IAwaiter<T>> adapter_;
};

template <class T>
AwaiterAwait<T> operator co_await(const IAwaitable<T>& awaitable) {
    return AwaiterAwait<T>(awaitable.GetAwaiter());
}

}  // namespace Corvane
