// The delay and tick timer: a delay call once `delay` seconds have passed, ticks every
// `interval` seconds (`times` of them, -1 endless), or a delay followed by ticks. Made and
// configured by the TimeEx factories right after allocation.
#pragma once

#include <cstdint>

#include "engine/pool/LazyBlock.h"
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
    struct ApartCall {
        TimerAction call;
        void Clear() { call = nullptr; }
    };

    static bool DelayAccepted(float delay);
    static bool TickAccepted(float interval, int32_t times);
    void SetDelay(float delay);
    void SetTick(float interval, int32_t times);
    void CalcNextTime(float time);
    // The delay call of the mode: none in Tick mode, or for a delay-and-tick timer given none.
    TimerAction* DelayCall() {
        if (mode == Mode::Delay) return &call_;
        ApartCall* apart = mode == Mode::DelayAndTick ? delayCall_.get() : nullptr;
        return apart ? &apart->call : nullptr;
    }

    bool tick_mode_first = false;
    bool delay_called = false;
    Mode mode = Mode::Delay;
    float delay = 0;
    int32_t _tick_times = 0;
    float interval = 0;
    float nextIntervalTime = 0;
    int32_t _times = 0;
    // The delay call in Delay mode, the tick call in the others. A delay-and-tick timer, which
    // has both, keeps its delay call apart: few timers need two.
    Engine::LazyBlock<ApartCall> delayCall_;
    TimerAction call_;
};

}  // namespace LumoTimer
