/*
 * Runs queued timer factories as one group, either one member at a time or all together.
 * NewContext just queues; Run raises onBegin, then takes the factories out in order and hooks each
 * member it gets, so that the member's ticks and end come back to the group. Those hooks capture a
 * handle to the group, not a pointer, and look it up again on each call. Factories and callbacks
 * may end the group, so its generation is compared after they run and before a member is touched.
 */
#include "timer/TimerGroups.h"

#include <utility>

#include "engine/core/EndedEntries.h"

namespace LumoTimer {

namespace {

// The group a member's callback was registered for, while that hand-out lasts.
template <class G>
G* Live(const ITimerContext& group) {
    return static_cast<G*>(group.Get());
}

}  // namespace

// ---- handle ----

ITimerGroup::ITimerGroup(TimerGroup* group) : ITimerContext(group) {}

TimerGroup* ITimerGroup::Get() const { return static_cast<TimerGroup*>(ITimerContext::Get()); }

ITimerGroup ITimerGroup::NewContext(TimerFactory func) const {
    if (TimerGroup* g = Get()) g->NewContext(std::move(func));
    return *this;
}

ITimerGroup ITimerGroup::Run() const {
    if (TimerGroup* g = Get()) g->Run();
    return *this;
}

// ---- the common base ----

void TimerGroup::NewContext(TimerFactory func) {
    if (func) queue_.push_back(std::move(func));
}

// Moved out before the call, so a factory that queues more work may reallocate queue_ without
// destroying itself. The queue must not be empty.
TimerFactory TimerGroup::Dequeue() { return std::move(queue_[next_++]); }

void TimerGroup::SetTimeScale(float timeScale) {
    if (!valid()) return;
    timeScale_ = timeScale;
    ForMembers([](TimerContextBase& m, float scale) { m.SetTimeScale(scale); }, timeScale);
}

void TimerGroup::Pause() {
    if (valid()) ForMembers([](TimerContextBase& m, float) { m.Pause(); }, 0);
}

void TimerGroup::UnPause() {
    if (valid()) ForMembers([](TimerContextBase& m, float) { m.UnPause(); }, 0);
}

void TimerGroup::Reset() {
    TimerContextBase::Reset();
    queue_.clear();
    // Has to go back together with the cleared queue: a next_ of 3 against a size of 0 would make
    // QueueEmpty false.
    next_ = 0;
}

// ---- sequence ----

void TimerSequence::Run() {
    const uint32_t gen = generation();
    Invoke(&TimerExtras::onBegin, Self());
    if (Gone(gen)) return;
    RunNext();
}

// Also the callback of each member's end: the next member starts in the same call.
void TimerSequence::RunNext() {
    const uint32_t gen = generation();
    for (;;) {
        if (Gone(gen) || canceled_ || isDone_) return;
        if (QueueEmpty()) {
            Complete();
            return;
        }
        ITimerContext member = Dequeue()();
        if (Gone(gen)) return;  // the factory ended the sequence
        inner = member;
        TimerContextBase* m = member.Get();
        // Tries the next factory at once: with none, none, A, the third turn hooks A.
        if (!m) continue;
        const ITimerContext self = Self();
        m->OnTick([self](float time, float delta) {
            if (TimerSequence* s = Live<TimerSequence>(self)) s->InvokeTick(time, delta);
        });
        // A cancelled member moves the sequence on just as a completed one does.
        auto next = [self](ITimerContext) {
            if (TimerSequence* s = Live<TimerSequence>(self)) s->RunNext();
        };
        m->OnCancel(next);
        m->OnComplete(next);
        m->SetTimeScale(timeScale_);
        return;
    }
}

void TimerSequence::StopChildren() {
    if (TimerContextBase* m = inner.Get()) m->Cancel();
}

void TimerSequence::ForMembers(MemberOp op, float value) {
    if (TimerContextBase* m = inner.Get()) op(*m, value);
}

void TimerSequence::Reset() {
    TimerGroup::Reset();
    inner = ITimerContext();
}

// ---- parallel ----

void TimerParallel::Run() {
    const uint32_t gen = generation();
    Invoke(&TimerExtras::onBegin, Self());
    if (Gone(gen)) return;
    const ITimerContext self = Self();
    while (!QueueEmpty()) {
        ITimerContext member = Dequeue()();
        if (Gone(gen)) return;  // the factory ended the group
        TimerContextBase* m = member.Get();
        if (!m) continue;
        // The entry number is taken before the push_back below, so it is the place this member
        // will get. A factory that gives none takes no place: with A, none, B, A gets 0 and B gets
        // 1.
        auto end = [self, at = contexts.size()](ITimerContext member) {
            if (TimerParallel* p = Live<TimerParallel>(self)) p->OnContextEnd(member, at);
        };
        m->OnCancel(end);
        m->OnComplete(end);
        m->OnTick([self](float time, float delta) {
            if (TimerParallel* p = Live<TimerParallel>(self)) p->_OnTick(time, delta);
        });
        m->SetTimeScale(timeScale_);
        contexts.push_back(member);
    }
    if (contexts.empty()) Complete();  // nothing queued, or every factory gave none
}

void TimerParallel::OnContextEnd(ITimerContext member, std::size_t at) {
    if (canceled_ || isDone_) return;
    if (Engine::EndEntry(contexts, at, member)) Complete();
}

void TimerParallel::_OnTick(float time, float delta) {
    // Members in step report the same pair, so three at time 0.5 with delta 0.1 raise one tick.
    // Just the last pair is remembered, so a member at 0.3 between them raises more.
    if (time == _time && delta == _delta) return;
    _time = time;
    _delta = delta;
    InvokeTick(time, delta);
}

void TimerParallel::StopChildren() {
    for (std::size_t i = 0; i < contexts.size(); ++i)
        if (TimerContextBase* m = contexts[i].Get()) m->Stop();
}

void TimerParallel::ForMembers(MemberOp op, float value) {
    for (std::size_t i = 0; i < contexts.size(); ++i)
        if (TimerContextBase* m = contexts[i].Get()) op(*m, value);
}

void TimerParallel::Reset() {
    TimerGroup::Reset();
    _time = -1;
    _delta = -1;
    contexts.clear();
}

}  // namespace LumoTimer
