// The condition timer: polls a condition every `interval` seconds and completes when the result
// equals `resultFlag`; with `callFirst` the first update already evaluates it.
#pragma once

#include "timer/TimerContext.h"

namespace LumoTimer {

class ConditionTimerContext final : public TimerContext {
public:
    // True when accepted; a refused one writes its error line and completes.
    bool Condition(TimerFunc condition, float interval, bool resultFlag, bool callFirst);

protected:
    void OnUpdate(float time, float delta) override;
    void Reset() override;
    bool Steady(float* due) const override;

private:
    void OnceCall(float time, float delta);

    float interval = 0;
    TimerFunc interverl_call;
    bool callFirst = false;
    bool resultFlag = false;
    bool trick_mode_first = false;
    float nextIntervalTime = 0;
};

}  // namespace LumoTimer
