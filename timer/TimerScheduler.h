// The timer scheduler: the running timers (`timers`, in the order started) and the allocated
// groups (`groups`), advanced once per frame by the component on the persistent "Timer" node.
//
// Sections: the per-frame record - TimerScheduler - the "Timer" node (TimerScheduler_Runtime).
//
// Each entry of `timers` carries a dense record of what the pass reads: a steady timer (begun,
// not paused, no onTick, a built-in type, listed once) only adds its scaled delta there until
// its due time; everything else takes the full update. Ending a context leaves a tombstone, so
// a timer ended by another's callback is not updated again that frame and none is skipped.
#pragma once

#include <span>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/RunList.h"
#include "timer/TimerContext.h"

namespace LumoTimer {

// ---- the per-frame record ----
// While `steady` is set the record holds the timer's time; otherwise the context does.
struct TimerRecord {
    float time = 0;
    float scale = 1;
    float due = 0;
    uint32_t steady = 0;
};

// ---- TimerScheduler ----
class TimerScheduler {
public:
    TimerScheduler();
    ~TimerScheduler();  // stops whatever is still listed
    TimerScheduler(const TimerScheduler&) = delete;
    TimerScheduler& operator=(const TimerScheduler&) = delete;

    // One pass with the engine's scaled frame delta, from the last timer to the first. A timer
    // started during the pass is first updated next frame. A callback's exception does not end
    // the pass: the first one is raised after it.
    void Update();
    void Update(float delta);

    void Run(TimerContext& timer);        // UnPause, then append to timers (again when listed)
    void AddGroup(TimerContextBase& group);
    void Unlist(TimerContextBase& context);  // every entry it has
    void Refresh(TimerContext& timer);    // after a change of its pause, time scale or onTick

    // Stops without callbacks, groups first, each list from its last entry to its first.
    void KillTimers();
    void KillTimers(const void* owner);   // only those whose owner is `owner` (none: no owner)
    void KillTimers(std::span<const void* const> owners);  // those owned by any of owners, in one walk

    std::size_t timerCount() const { return timers.liveCount(); }
    std::size_t groupCount() const { return groups.liveCount(); }
    bool inPass() const { return depth_ > 0; }

private:
    template <class Match>
    void Kill(Match match);
    void Full(std::size_t i, TimerContext& timer, float delta, std::exception_ptr& error);
    void Sync(std::size_t i, TimerContext& timer);   // the record from the context
    void Flush(std::size_t i, TimerContext& timer);  // the record's time back to the context
    static void Moved(TimerContext* timer, std::size_t index);
    static void MovedGroup(TimerContextBase* group, std::size_t index);

    Engine::RunList<TimerContext, TimerRecord> timers;
    Engine::RunList<TimerContextBase> groups;
    int depth_ = 0;  // passes and kills under way
};

// ---- the "Timer" node ----
class TimerScheduler_Runtime : public Engine::Component {
public:
    // None while the application is not playing; otherwise the live instance, made on first use
    // on a new node "Timer" that is kept across scene loads.
    static TimerScheduler_Runtime* Instance();
    static TimerScheduler_Runtime* Existing();  // never makes one

    TimerScheduler scheduler;

protected:
    void Update() override { scheduler.Update(); }
    void OnDestroy() override { scheduler.KillTimers(); }
};

}  // namespace LumoTimer
