#include "timer/TimerContext.h"

#include <exception>
#include <utility>

#include "timer/TimeEx.h"
#include "timer/TimerScheduler.h"

namespace LumoTimer {

const std::string& ITimerContext::id() const {
    static const std::string empty;
    TimerContextBase* c = Get();
    return c ? c->id() : empty;
}

// ---- TimerContextBase ----

void TimerContextBase::OnTick(TimerAction action) {
    onTick_.Add(std::move(action));
    Touch();
}

void TimerContextBase::SetId(std::string id) {
    if (valid()) id_ = std::move(id);
}

void TimerContextBase::SetOwner(const void* owner) {
    if (valid()) owner_ = owner;
}

void TimerContextBase::SetTimeScale(float timeScale) {
    if (valid()) timeScale_ = timeScale;
}

void TimerContextBase::Complete() {
    if (isDone_) return;
    isDone_ = true;
    try {
        onComplete_.Invoke(Self());
    } catch (...) {
        TimeEx::Cycle(*this);
        throw;
    }
    TimeEx::Cycle(*this);
}

void TimerContextBase::End(bool invoke) {
    if (!valid() || canceled_ || isDone_) return;
    canceled_ = true;
    std::exception_ptr error;
    if (invoke) {
        try {
            onCancel_.Invoke(Self());
        } catch (...) {
            error = std::current_exception();
        }
    }
    try {
        StopChildren();
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    TimeEx::Cycle(*this);
    if (error) std::rethrow_exception(error);
}

void TimerContextBase::InvokeTick(float time, float delta) { onTick_.Invoke(time, delta); }

void TimerContextBase::Reset() {
    bind.reset();
    owner_ = nullptr;
    onComplete_.Clear();
    onCancel_.Clear();
    onBegin_.Clear();
    onTick_.Clear();
    id_.clear();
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
            onBegin_.Invoke(Self());
        } catch (...) {
            if (!Gone(gen)) beginCalled = true;  // begun: a throwing onBegin does not run again
            throw;
        }
        if (Gone(gen)) return;
        beginCalled = true;
    }
    delta = timeScale_ * delta;
    time = time + delta;
    onTick_.Invoke(time, delta);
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
    if (listCount_ > 0) scheduler_->Refresh(*this);
}

}  // namespace LumoTimer
