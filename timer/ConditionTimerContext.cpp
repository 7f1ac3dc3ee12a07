/*
 * Runs a stored condition from OnUpdate through OnceCall, which either completes the timer or sets
 * the next due time. The condition is outside code and may end the timer, so the generation taken
 * before each call is compared afterwards, before any field is touched.
 */
#include "timer/ConditionTimerContext.h"

#include <utility>

#include "engine/core/Console.h"

namespace LumoTimer {

// A missing condition is refused like a bad interval: polling none could only crash.
bool ConditionTimerContext::Condition(TimerFunc condition, float i, bool flag, bool first) {
    bool accepted = true;
    if (i <= 0) {
        Engine::Console::Error("Err Param {0}:{1}", "interval", i);
        accepted = false;
    }
    if (!condition) {
        Engine::Console::Error("Err Param {0}:{1}", "condition", nullptr);
        accepted = false;
    }
    if (!accepted) {
        Complete();
        return false;
    }
    interverl_call = std::move(condition);
    interval = i;
    resultFlag = flag;
    callFirst = first;
    return true;
}

void ConditionTimerContext::OnUpdate(float time, float delta) {
    if (!trick_mode_first) {
        const uint32_t gen = generation();
        if (callFirst) {
            OnceCall(time, delta);
            if (Gone(gen)) return;
        }
        trick_mode_first = true;
        // The first update only starts the clock: with interval 0.5 at time 10, the next poll is
        // due at 10.5.
        nextIntervalTime = time + interval;
        return;
    }
    if (time >= nextIntervalTime) OnceCall(time, delta);
}

void ConditionTimerContext::OnceCall(float time, float delta) {
    const uint32_t gen = generation();
    const bool result = interverl_call(time, delta);
    if (Gone(gen)) return;
    if (result == resultFlag) Complete();
    else nextIntervalTime = time + interval;
}

bool ConditionTimerContext::Steady(float* due) const {
    *due = nextIntervalTime;
    // Before the first update nextIntervalTime is still 0 and means nothing, so false is returned.
    return trick_mode_first;
}

void ConditionTimerContext::Reset() {
    TimerContext::Reset();
    trick_mode_first = false;
    nextIntervalTime = 0;
}

}  // namespace LumoTimer
