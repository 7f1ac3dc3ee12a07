/*
 * Implements the life of a pooled timer context: callbacks gathered in an optional extras block,
 * the per-frame update, and the two ways to end, Complete and End. Both ways mark the context
 * first, run callbacks, then pass it to TimeEx::Cycle, even when a callback throws. Changes that
 * affect how the scheduler may treat a running timer go through Touch.
 */
#include "timer/TimerContext.h"

#include <exception>
#include <utility>

#include "timer/TimeEx.h"
#include "timer/TimerScheduler.h"

namespace LumoTimer {

namespace {
// One shared static string, so id() can return a reference that outlives the context.
const std::string& None() {
    static const std::string none;
    return none;
}
}  // namespace

const std::string& ITimerContext::id() const {
    TimerContextBase* c = Get();
    return c ? c->id() : None();
}

// ---- TimerContextBase ----

void TimerExtras::Clear() {
    bind.reset();
    onComplete.Clear();
    onCancel.Clear();
    onBegin.Clear();
    onTick.Clear();
    id.clear();
}

const std::string& TimerContextBase::id() const {
    const TimerExtras* x = extras_.get();
    return x ? x->id : None();
}

void TimerContextBase::OnTick(TimerAction action) {
    Add(&TimerExtras::onTick, std::move(action));
    // A timer with an onTick callback is no longer steady and needs every update, so the scheduler
    // has to be told.
    Touch();
}

void TimerContextBase::SetId(std::string id) {
    // An empty id is stored only when the extras block exists, so clearing an unset id does not
    // allocate one.
    if (valid() && (!id.empty() || extras_.get())) extras_.Use().id = std::move(id);
}

void TimerContextBase::SetOwner(const void* owner) {
    if (valid()) owner_ = owner;
}

void TimerContextBase::SetTimeScale(float timeScale) {
    if (valid()) timeScale_ = timeScale;
}

void TimerContextBase::Complete() {
    if (isDone_) return;
    // Set before the callbacks, so an onComplete that calls Stop, Cancel or Complete on this
    // context does nothing.
    isDone_ = true;
    try {
        Invoke(&TimerExtras::onComplete, Self());
    } catch (...) {
        TimeEx::Cycle(*this);
        throw;
    }
    TimeEx::Cycle(*this);
}

void TimerContextBase::End(bool invoke) {
    if (!valid() || canceled_ || isDone_) return;
    // Set first, so an onCancel callback that cancels again returns at the check above.
    canceled_ = true;
    std::exception_ptr error;
    if (invoke) {
        try {
            Invoke(&TimerExtras::onCancel, Self());
        } catch (...) {
            error = std::current_exception();
        }
    }
    try {
        StopChildren();
    } catch (...) {
        // The first exception wins; it is thrown again only after the children are stopped and the
        // context is recycled.
        if (!error) error = std::current_exception();
    }
    TimeEx::Cycle(*this);
    if (error) std::rethrow_exception(error);
}

void TimerContextBase::InvokeTick(float time, float delta) { Invoke(&TimerExtras::onTick, time, delta); }

void TimerContextBase::Reset() {
    extras_.Release();  // the bound data, the callback lists and the id
    owner_ = nullptr;
    isDone_ = false;
    canceled_ = false;
    timeScale_ = 1;
}

// ---- TimerContext ----

void TimerContext::Update(float delta) {
    if (canceled_ || pause || isDone_) return;
    const uint32_t gen = generation();
    if (!beginCalled) {
        try {
            Invoke(&TimerExtras::onBegin, Self());
        } catch (...) {
            // If onBegin ended the context before throwing, it may already serve another timer,
            // whose flag must not be changed.
            if (!Gone(gen)) beginCalled = true;  // begun: a throwing onBegin does not run again
            throw;
        }
        if (Gone(gen)) return;
        beginCalled = true;
    }
    // Callbacks and time both get the scaled delta: scale 2 and a frame of 0.02 add 0.04.
    delta = timeScale_ * delta;
    time = time + delta;
    Invoke(&TimerExtras::onTick, time, delta);
    if (Gone(gen)) return;
    OnUpdate(time, delta);
}

void TimerContext::Pause() {
    pause = true;
    Touch();
}

void TimerContext::UnPause() {
    pause = false;
    Touch();
}

void TimerContext::SetTimeScale(float timeScale) {
    TimerContextBase::SetTimeScale(timeScale);
    Touch();
}

void TimerContext::Reset() {
    TimerContextBase::Reset();
    time = 0;
    beginCalled = false;
}

void TimerContext::Touch() {
    // scheduler_ is meaningful only while a list holds the context, so an unlisted one has nothing
    // to refresh.
    if (listCount_ > 0) scheduler_->Refresh(*this);
}

}  // namespace LumoTimer
