/*
 * Takes timers and groups from their pools, configures them, hands them to the scheduler and gives
 * them back when they end. A factory asks for the scheduler first, announces the fresh context to
 * the onContextAllocate listeners, applies the parameters and then starts the timer. Operations on
 * an existing handle go through Resolve and ending by owner goes through Existing, so outside play
 * mode they find nothing to act on.
 */
#include "timer/TimeEx.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "timer/ConditionTimerContext.h"
#include "timer/TickTimerContext.h"
#include "timer/TimerScheduler.h"

namespace LumoTimer {

// ---- package-internal ----

TimerScheduler* TimeEx::GetScheduler() {
    TimerScheduler_Runtime* runtime = TimerScheduler_Runtime::Instance();
    return runtime ? &runtime->scheduler : nullptr;
}

TimerContextBase* TimeEx::Resolve(const ITimerContext& h) {
    return Engine::Application::isPlaying() ? h.Get() : nullptr;
}

// Ending timers must not create a scheduler just to find it empty, so this asks for the existing
// runtime and not for Instance().
TimerScheduler* TimeEx::Existing() {
    TimerScheduler_Runtime* runtime = Engine::Application::isPlaying() ? TimerScheduler_Runtime::Existing() : nullptr;
    return runtime ? &runtime->scheduler : nullptr;
}

void TimeEx::Cycle(TimerContextBase& context) {
    if (context.listCount_ > 0) context.scheduler_->Unlist(context);
    // Taken before Release, so the handle names the hand-out that is ending: listeners get it
    // already stale and can compare its identity, but can't reach the context through it.
    const ITimerContext handle = context.Self();
    context.pool_->Release(context);
    onContextRecycle.Invoke(handle);
}

void TimeEx::ThrowNoContext() { throw std::invalid_argument("context"); }

void TimeEx::End(const ITimerContext& h, bool invoke) {
    TimerContextBase* c = Resolve(h);
    if (!c) return;
    if (invoke) c->Cancel();
    else c->Stop();
    // Awaits that ended with it are freed here, unless a pass is under way (it frees them).
    if (TimerScheduler* s = Existing(); !s || !s->inPass()) Engine::Task::FreeAbandoned();
}

ITimerContext TimeEx::Start(TimerContext& timer) {
    GetScheduler()->Run(timer);
    return timer.Self();
}

// ---- factories ----

ITimerContext TimeEx::Delay(float delay, TimerAction action) {
    if (!GetScheduler()) return {};
    TickTimerContext* t = Allocate<TickTimerContext>();
    // A refused delay has already completed the context and sent it back to its pool, so t must
    // not be used after false.
    if (!t->Delay(delay, std::move(action))) return {};
    return Start(*t);
}

// One frame of 0.016 s at time scale 1 already carries the timer past this delay of 0.00001 s.
ITimerContext TimeEx::Frame() { return Delay(min2Delta); }

ITimerContext TimeEx::Tick(float interval, int times, TimerAction action) {
    if (!GetScheduler()) return {};
    TickTimerContext* t = Allocate<TickTimerContext>();
    if (!t->Tick(interval, times, std::move(action))) return {};
    return Start(*t);
}

ITimerContext TimeEx::DelayAndTick(float delay, TimerAction delayCall, float interval, int times, TimerAction action) {
    if (!GetScheduler()) return {};
    TickTimerContext* t = Allocate<TickTimerContext>();
    if (!t->DelayAndTick(delay, std::move(delayCall), interval, times, std::move(action))) return {};
    return Start(*t);
}

// resultFlag is the answer that ends the polling, and callFirst asks at once instead of after the
// first interval. While passes false, false: it waits one interval, then polls until the condition
// answers false.
ITimerContext TimeEx::NewCondition(TimerFunc condition, float interval, bool resultFlag, bool callFirst) {
    if (!GetScheduler()) return {};
    ConditionTimerContext* t = Allocate<ConditionTimerContext>();
    if (!t->Condition(std::move(condition), interval, resultFlag, callFirst)) return {};
    return Start(*t);
}

ITimerContext TimeEx::Until(TimerFunc condition, float interval) {
    return NewCondition(std::move(condition), interval, true, false);
}
ITimerContext TimeEx::While(TimerFunc condition, float interval) {
    return NewCondition(std::move(condition), interval, false, false);
}
ITimerContext TimeEx::DoWhile(TimerFunc condition, float interval) {
    return NewCondition(std::move(condition), interval, false, true);
}
ITimerContext TimeEx::DoUntil(TimerFunc condition, float interval) {
    return NewCondition(std::move(condition), interval, true, true);
}

// ---- groups and user types ----

template <class G>
ITimerGroup TimeEx::NewGroup() {
    TimerScheduler* s = GetScheduler();
    if (!s) return {};
    G* g = TimerPool<G>::Of().Get();
    // Listed before the announcement, so listeners hear of a group the scheduler already knows.
    // Its members start later, from Run.
    s->AddGroup(*g);
    onContextAllocate.Invoke(g->Self());
    return ITimerGroup(g);
}

ITimerGroup TimeEx::Sequence() { return NewGroup<TimerSequence>(); }
ITimerGroup TimeEx::Parallel() { return NewGroup<TimerParallel>(); }

ITimerContext TimeEx::RunTimerContext(ITimerContext context) {
    // The cast gives null for a none or stale handle and for a group, which starts through its own
    // Run. A timer that is already running gets a second list entry.
    if (auto* timer = dynamic_cast<TimerContext*>(Resolve(context))) GetScheduler()->Run(*timer);
    return context;
}

// ---- ending by owner ----

void TimeEx::KillTimers(const void* obj) {
    if (TimerScheduler* s = Existing()) s->KillTimers(obj);
}

void TimeEx::KillTimers(std::span<const void* const> owners) {
    if (TimerScheduler* s = Existing()) s->KillTimers(owners);
}

void TimeEx::KillTimers() {
    if (TimerScheduler* s = Existing()) s->KillTimers();
}

float TimeEx::GetDeltaTime() { return Engine::Time::deltaTime(); }

}  // namespace LumoTimer
