// Coroutine support.
//   Task          a detached, fire-and-forget coroutine: starts at once, frees its frame
//                 when it finishes; an escaping exception goes to Console::Exception.
//   AwaitAdapter  makes any awaiter with IsCompleted() / OnCompleted(continuation) /
//                 GetResult() usable with co_await inside a Task. The task resumes only
//                 from the continuation once the awaiter is completed (on the main thread),
//                 or at once when it already is.
//   Awaitable<D>  CRTP base giving an awaiter type its own operator co_await.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine {

// Text of the exception thrown when an awaiter's result is read before completion.
inline constexpr const char* kTaskNotFinished = "The task is not finished yet";
[[noreturn]] void ThrowTaskNotFinished();  // std::logic_error(kTaskNotFinished)

// ---- Task

class Task {
public:
    struct promise_type {
        promise_type();
        ~promise_type();
        Task get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        uint64_t id = 0;         // never reused, so a late continuation can tell its task is gone
        uint64_t waitToken = 0;  // the await in progress; 0 while running
        bool registering = false;
        bool completedInline = false;
    };

    static bool IsAlive(uint64_t id);
    static size_t liveCount();  // tasks started and not finished
    // Host::Reset: frees every suspended task; their pending continuations then do nothing.
    static void DestroyAll();
    static uint64_t NextWaitToken();

    // An await that can no longer complete: its task, while still waiting on that await, is
    // freed by the next FreeAbandoned (never from inside the call that gave it up).
    static void Abandon(uint64_t task, uint64_t token);
    static void FreeAbandoned();
};

// ---- awaiter contract

template <class A>
concept AwaiterContract = requires(A& a) {
    { a.IsCompleted() } -> std::convertible_to<bool>;
    a.OnCompleted(std::function<void()>());
    a.GetResult();
};

// co_await inside an Engine::Task. The continuation handed to OnCompleted resumes the
// task only while it still waits on this very await and the awaiter reports completion;
// any other call (late, repeated, premature, after the task was freed) does nothing.
template <class A>
class AwaitAdapter {
public:
    explicit AwaitAdapter(A& awaiter) : awaiter_(&awaiter) {}

    bool await_ready() { return awaiter_->IsCompleted(); }

    bool await_suspend(std::coroutine_handle<Task::promise_type> handle) {
        Task::promise_type& p = handle.promise();
        uint64_t token = Task::NextWaitToken();
        p.waitToken = token;
        p.registering = true;
        p.completedInline = false;
        awaiter_->OnCompleted(Resume{handle, p.id, token, awaiter_});
        p.registering = false;
        if (p.completedInline) {  // completed while registering: go on at once
            p.waitToken = 0;
            return false;
        }
        return true;
    }

    decltype(auto) await_resume() { return awaiter_->GetResult(); }

    // The continuation handed to OnCompleted; an awaiter that will never complete gives it
    // up with Abandon.
    struct Resume {
        std::coroutine_handle<Task::promise_type> handle;
        uint64_t task;
        uint64_t token;
        A* awaiter;
        void operator()() const {
            if (!Task::IsAlive(task)) return;
            Task::promise_type& p = handle.promise();
            if (p.waitToken != token || !awaiter->IsCompleted()) return;
            if (p.registering) {
                p.completedInline = true;
                return;
            }
            p.waitToken = 0;
            handle.resume();
        }
        void Abandon() const { Task::Abandon(task, token); }
    };

private:
    A* awaiter_;
};

template <AwaiterContract A>
AwaitAdapter<A> Await(A& awaiter) { return AwaitAdapter<A>(awaiter); }
template <AwaiterContract A>
AwaitAdapter<A> Await(A* awaiter) { return AwaitAdapter<A>(*awaiter); }

template <class D>
class Awaitable {
public:
    AwaitAdapter<D> operator co_await() { return AwaitAdapter<D>(static_cast<D&>(*this)); }
};

}  // namespace Engine
