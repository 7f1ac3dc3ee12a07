// TimeEx: the timer facade of game code. Factories make and start timers, chained setters
// configure them, KillTimers ends them by owner, GetAwaiter lets a routine co_await one.
//
// Sections: constants - factories - groups and user types - ending by owner - chained setters
// - awaiting - package-internal.
//
// Outside play mode there is no "Timer" node: the factories return none and every other
// operation does nothing. A setter through a stale or none handle does nothing either.
#pragma once

#include <span>
#include <string>
#include <type_traits>

#include "engine/core/Delegate.h"
#include "engine/core/HandlerList.h"
#include "timer/TimerAwaiter.h"
#include "timer/TimerContext.h"
#include "timer/TimerGroups.h"
#include "timer/TimerPool.h"

namespace LumoTimer {

template <class H>
concept TimerHandleType = std::is_base_of_v<ITimerContext, H>;

class TimeEx {
public:
    // ---- constants
    static constexpr float min2Delta = 0.00001f;  // the shortest delay, the default poll interval

    // ---- factories: a started timer, or none (a refused parameter writes its error line)
    static ITimerContext Delay(float delay, TimerAction action = nullptr);
    static ITimerContext Frame();  // completes in the first update
    static ITimerContext Tick(float interval, int times, TimerAction action = nullptr);
    static ITimerContext DelayAndTick(float delay, TimerAction delayCall, float interval, int times,
                                      TimerAction action = nullptr);
    static ITimerContext Until(TimerFunc condition, float interval = min2Delta);    // till true
    static ITimerContext While(TimerFunc condition, float interval = min2Delta);    // till false
    static ITimerContext DoWhile(TimerFunc condition, float interval = min2Delta);  // While, polled at once
    static ITimerContext DoUntil(TimerFunc condition, float interval = min2Delta);  // Until, polled at once

    // ---- groups and user types: allocated, not yet run
    static ITimerGroup Sequence();
    static ITimerGroup Parallel();
    template <class T>
    static TimerHandle<T> NewContext();
    static ITimerContext RunTimerContext(ITimerContext context);  // starts a TimerContext

    // ---- ending by owner: stopped without callbacks
    static void KillTimers(const void* obj);  // none: those without owner
    static void KillTimers(std::span<const void* const> owners);  // those owned by any of owners
    static void KillTimers();

    // ---- chained setters: each returns the handle it was given
    template <TimerHandleType H>
    static H AddTo(H context, const void* view) {
        return With(context, [&](TimerContextBase& c) { c.SetOwner(view); });
    }
    template <TimerHandleType H>
    static H OnComplete(H context, ContextAction action) {
        return With(context, [&](TimerContextBase& c) { c.OnComplete(std::move(action)); });
    }
    template <TimerHandleType H>
    static H OnCancel(H context, ContextAction action) {
        return With(context, [&](TimerContextBase& c) { c.OnCancel(std::move(action)); });
    }
    template <TimerHandleType H>
    static H OnBegin(H context, ContextAction action) {
        return With(context, [&](TimerContextBase& c) { c.OnBegin(std::move(action)); });
    }
    template <TimerHandleType H>
    static H OnTick(H context, TimerAction action) {
        return With(context, [&](TimerContextBase& c) { c.OnTick(std::move(action)); });
    }
    template <TimerHandleType H>
    static H SetId(H t, std::string id) {
        return With(t, [&](TimerContextBase& c) { c.SetId(std::move(id)); });
    }
    template <TimerHandleType H>
    static H SetTimeScale(H t, float timeScale) {
        return With(t, [&](TimerContextBase& c) { c.SetTimeScale(timeScale); });
    }
    template <TimerHandleType H>
    static H Pause(H t) {
        return With(t, [](TimerContextBase& c) { c.Pause(); });
    }
    template <TimerHandleType H>
    static H UnPause(H t) {
        return With(t, [](TimerContextBase& c) { c.UnPause(); });
    }
    template <TimerHandleType H>
    static H Cancel(H t) {
        End(t, true);
        return t;
    }
    template <TimerHandleType H>
    static H Stop(H t) {
        End(t, false);
        return t;
    }

    // ---- awaiting
    template <class TResult>
    using IAwaiter = LumoTimer::IAwaiter<TResult>;
    template <class T>
    using ITimerContextAwaitor = LumoTimer::ITimerContextAwaitor<T>;
    // Resumes when the context completes, never when it is cancelled or stopped. Make it while
    // the context runs. Throws std::invalid_argument("context") for a none handle.
    template <TimerHandleType H>
    static ITimerContextAwaitor<H> GetAwaiter(H context) {
        if (context.none()) ThrowNoContext();
        ITimerContextAwaitor<H> awaiter(context);
        if (TimerContextBase* c = Resolve(context)) c->OnComplete(awaiter.Attach());
        return awaiter;
    }

    static float GetDeltaTime();  // the engine's scaled frame delta

    // ---- package-internal
    using ContextEvent = Engine::Delegate<void(ITimerContext)>;
    // Adding an empty delegate leaves the list as it is, so a dispatch never calls one.
    class ContextEvents : public Engine::HandlerList<ContextEvent> {
    public:
        void Add(const ContextEvent& h) {
            if (h) Engine::HandlerList<ContextEvent>::Add(h);
        }
    };
    static inline ContextEvents onContextAllocate;  // after a hand-out
    static inline ContextEvents onContextRecycle;   // after a take-back

    static TimerScheduler* GetScheduler();  // none outside play mode
    static void Cycle(TimerContextBase& context);  // unlists it and gives it back to its pool

private:
    static TimerContextBase* Resolve(const ITimerContext& h);  // none outside play mode
    template <class H, class F>
    static H With(H h, F&& f) {
        if (TimerContextBase* c = Resolve(h)) f(*c);
        return h;
    }
    static TimerScheduler* Existing();  // the scheduler if there is one; never makes one
    static void End(const ITimerContext& h, bool invoke);
    [[noreturn]] static void ThrowNoContext();
    template <class T>
    static T* Allocate() {
        T* t = TimerPool<T>::Of().Get();
        onContextAllocate.Invoke(t->Self());
        return t;
    }
    static ITimerContext Start(TimerContext& timer);
    template <class G>
    static ITimerGroup NewGroup();
    static ITimerContext NewCondition(TimerFunc condition, float interval, bool resultFlag, bool callFirst);
};

template <class T>
TimerHandle<T> TimeEx::NewContext() {
    static_assert(std::is_base_of_v<TimerContext, T>, "NewContext makes TimerContext types");
    if (!GetScheduler()) return {};
    return TimerHandle<T>(Allocate<T>());
}

}  // namespace LumoTimer
