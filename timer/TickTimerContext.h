// The delay and tick timer: a delay call once `delay` seconds have passed, ticks every
// `interval` seconds (`times` of them, -1 endless), or a delay followed by ticks. Made and
// configured by the TimeEx factories right after allocation.
#pragma once

#include <cstdint>

#include "timer/TimerContext.h"

namespace LumoTimer {

class TickTimerContext final : public TimerContext {
public:
    enum class Mode : int32_t { Delay = 0, Tick = 1, DelayAndTick = 2 };

    // ---- configuration: true when accepted; a refused one writes its error line and completes
    bool Delay(float delay, TimerAction action);
    bool Tick(float interval, int32_t times, TimerAction action);
    bool DelayAndTick(float delay, TimerAction delayCall, float interval, int32_t times, TimerAction action);

protected:
    void OnUpdate(float time, float delta) override;
    void Reset() override;
    bool Steady(float* due) const override;

private:
    static bool DelayAccepted(float delay);
    static bool TickAccepted(float interval, int32_t times);
    void SetDelay(float delay, TimerAction action);
    void SetTick(float interval, int32_t times, TimerAction action);
    void CalcNextTime(float time);

    Mode mode = Mode::Delay;
    float delay = 0;
    TimerAction _delay_call_delegate;
    int32_t _tick_times = 0;
    float interval = 0;
    TimerAction _tick_call_delegate;
    bool tick_mode_first = false;
    bool delay_called = false;
    float nextIntervalTime = 0;
    int32_t _times = 0;
};

}  // namespace LumoTimer
