/*
 * Runs delay and tick timers: a configuration call checks its parameters and stores the mode, then
 * each update compares the accumulated time with the delay or the next tick time. CalcNextTime
 * both plans the next tick and completes the timer once the count is used up. Completing recycles
 * the context at once, so OnUpdate rereads the generation after calls that may end it.
 */
#include "timer/TickTimerContext.h"

#include <utility>

#include "engine/core/Console.h"

namespace LumoTimer {

// ---- configuration ----

bool TickTimerContext::DelayAccepted(float delay) {
    // NaN fails this comparison as well, so it is refused like zero or a negative delay.
    if (delay > 0) return true;
    Engine::Console::Error("Err Param {0}:{1}", "delay", delay);
    return false;
}

bool TickTimerContext::TickAccepted(float interval, int32_t times) {
    if (times != 0 && interval > 0) return true;
    Engine::Console::Error("Err Param {0}:{1}  {2}:{3}", "interval", interval, "times", times);
    return false;
}

void TickTimerContext::SetDelay(float d) {
    mode = Mode::Delay;
    delay = d;
}

void TickTimerContext::SetTick(float i, int32_t times) {
    mode = Mode::Tick;
    interval = i;
    _tick_times = times;
}

bool TickTimerContext::Delay(float d, TimerAction action) {
    if (!DelayAccepted(d)) {
        // Completing gives the refused context back to its pool, so the handle to it reads as
        // none.
        Complete();
        return false;
    }
    SetDelay(d);
    call_ = std::move(action);
    delayCall_.Release();
    return true;
}

bool TickTimerContext::Tick(float i, int32_t times, TimerAction action) {
    if (!TickAccepted(i, times)) {
        Complete();
        return false;
    }
    SetTick(i, times);
    call_ = std::move(action);
    delayCall_.Release();
    return true;
}

// Both parts are checked and reported; a refusal completes the context once.
bool TickTimerContext::DelayAndTick(float d, TimerAction delayCall, float i, int32_t times, TimerAction action) {
    const bool delayOk = DelayAccepted(d);
    const bool tickOk = TickAccepted(i, times);
    if (!delayOk || !tickOk) {
        Complete();
        return false;
    }
    SetDelay(d);
    SetTick(i, times);
    // Must follow SetDelay and SetTick, since each of them sets the mode to its own kind.
    mode = Mode::DelayAndTick;
    call_ = std::move(action);
    if (delayCall) delayCall_.Use().call = std::move(delayCall);
    else delayCall_.Release();
    return true;
}

// ---- per frame ----

// After each call that may end this context, nothing more is done to it: a recycled context
// may already serve another timer.
void TickTimerContext::OnUpdate(float time, float delta) {
    const uint32_t gen = generation();
    if (mode == Mode::Tick && !tick_mode_first) {
        tick_mode_first = true;
        // The first interval counts from the first update: with interval 1 and time 0.02 the first
        // tick is due at 1.02.
        CalcNextTime(time);
        if (Gone(gen)) return;
    }
    if (mode != Mode::Tick && !delay_called && time >= delay) {
        if (TimerAction* call = DelayCall(); call && *call) {
            (*call)(time, delta);
            if (Gone(gen)) return;
        }
        delay_called = true;
        if (mode == Mode::Delay) {
            Complete();
            return;
        }
        // Ticks count from the update that ended the delay: delay 2, interval 0.5 and an update at
        // 2.1 put the first tick at 2.6.
        CalcNextTime(time);
        if (Gone(gen)) return;
    }
    // At most one tick runs per update, and missed ones are not caught up: interval 1, due at 1
    // and updated at 2.5 gives one tick, the next at 3.5.
    if ((mode == Mode::Tick || delay_called) && time >= nextIntervalTime) {
        if (call_) {
            call_(time, delta);
            if (Gone(gen)) return;
        }
        CalcNextTime(time);
    }
}

// _times counts planned ticks, not finished ones. With 2 ticks, the start makes it 1 and the first
// tick 2; after the second tick 2 >= 2 completes the timer in that same update.
void TickTimerContext::CalcNextTime(float time) {
    if (_tick_times != -1 && _times >= _tick_times) {
        Complete();
        return;
    }
    _times += 1;
    nextIntervalTime = time + interval;
}

bool TickTimerContext::Steady(float* due) const {
    if (mode == Mode::Tick) {
        *due = nextIntervalTime;
        // Before the first update no tick time has been set, so *due means nothing yet.
        return tick_mode_first;
    }
    *due = delay_called ? nextIntervalTime : delay;
    return true;
}

void TickTimerContext::Reset() {
    TimerContext::Reset();
    tick_mode_first = false;
    delay_called = false;
    nextIntervalTime = 0;
    _times = 0;
}

}  // namespace LumoTimer
