// Coroutine support.
//   Task          a detached, fire-and-forget coroutine: starts at once, frees its frame
//                 when it finishes; an escaping exception goes to Console::Exception.
//   AwaitAdapter  makes any awaiter with IsCompleted() / OnCompleted(continuation) /
//                 GetResult() usable with co_await. The coroutine resumes only from the
//                 continuation (on the main thread), or at once when already completed.
//   Awaitable<D>  CRTP base giving an awaiter type its own operator co_await.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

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

        uint64_t id = 0;  // never reused, so a late continuation can tell its task is gone
    };

    static bool IsAlive(uint64_t id);
    static size_t liveCount();  // tasks started and not finished
    // Host::Reset: frees every suspended task; their pending continuations then do nothing.
    static void DestroyAll();
};

// ---- awaiter contract

template <class A>
concept AwaiterContract = requires(A& a) {
    { a.IsCompleted() } -> std::convertible_to<bool>;
    a.OnCompleted(std::function<void()>());
    a.GetResult();
};

template <class A>
class AwaitAdapter {
public:
    explicit AwaitAdapter(A& awaiter) : awaiter_(&awaiter) {}

    bool await_ready() { return awaiter_->IsCompleted(); }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle) {
        uint64_t task = 0;
        if constexpr (std::is_same_v<P, Task::promise_type>) task = handle.promise().id;
        state_ = State::Registering;
        awaiter_->OnCompleted(Resume{handle, task, &state_});
        if (state_ == State::CompletedInline) return false;  // completed while registering: go on at once
        state_ = State::Suspended;
        return true;
    }

    decltype(auto) await_resume() { return awaiter_->GetResult(); }

private:
    enum class State : uint8_t { Idle, Registering, CompletedInline, Suspended, Resumed };

    struct Resume {
        std::coroutine_handle<> handle;
        uint64_t task;
        State* state;
        void operator()() const {
            if (task != 0 && !Task::IsAlive(task)) return;  // the task was freed meanwhile
            if (*state == State::Registering) {
                *state = State::CompletedInline;
                return;
            }
            if (*state != State::Suspended) return;
            *state = State::Resumed;
            handle.resume();
        }
    };

    A* awaiter_;
    State state_ = State::Idle;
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
