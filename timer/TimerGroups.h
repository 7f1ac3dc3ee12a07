// Timer groups: a sequence runs its members one after another, a parallel runs them all at
// once. A group is a pooled context that the scheduler lists but never advances: its members
// are ordinary running timers, made by the factories given to NewContext when the group needs
// them, and the group follows their callbacks. A group holds its members by handle, so it acts
// on a member only while that member is still the one it started.
#pragma once

#include <cstddef>
#include <vector>

#include "timer/TimerContext.h"

namespace LumoTimer {

class TimerGroup;

// A factory makes and starts one member; none is skipped.
using TimerFactory = Engine::Callback<ITimerContext()>;

// ---- handle ----
class ITimerGroup : public ITimerContext {
public:
    ITimerGroup() = default;
    explicit ITimerGroup(TimerGroup* group);
    TimerGroup* Get() const;

    ITimerGroup NewContext(TimerFactory func) const;  // queues it; nothing is made yet
    ITimerGroup Run() const;                          // starts the group once
};

// ---- the common base ----
class TimerGroup : public TimerContextBase {
public:
    void NewContext(TimerFactory func);
    virtual void Run() = 0;
    // While valid, on the running members (SetTimeScale also keeps it for later members).
    void SetTimeScale(float timeScale) override;
    void Pause() override;
    void UnPause() override;

protected:
    using MemberOp = void (*)(TimerContextBase& member, float value);
    virtual void ForMembers(MemberOp op, float value) = 0;  // the live ones only
    void Reset() override;
    bool QueueEmpty() const { return next_ == queue_.size(); }
    TimerFactory Dequeue();

private:
    std::vector<TimerFactory> queue_;  // first in, first out from next_
    std::size_t next_ = 0;
};

// ---- sequence ----
class TimerSequence final : public TimerGroup {
public:
    void Run() override;

protected:
    void ForMembers(MemberOp op, float value) override;
    void Reset() override;
    void StopChildren() override;

private:
    void RunNext();

    ITimerContext inner;
};

// ---- parallel ----
class TimerParallel final : public TimerGroup {
public:
    void Run() override;

protected:
    void ForMembers(MemberOp op, float value) override;
    void Reset() override;
    void StopChildren() override;

private:
    void OnContextEnd(ITimerContext member, std::size_t at);  // at: its entry in contexts
    void _OnTick(float time, float delta);

    std::vector<ITimerContext> contexts;  // none for a member that ended
    float _time = -1;
    float _delta = -1;
};

}  // namespace LumoTimer
