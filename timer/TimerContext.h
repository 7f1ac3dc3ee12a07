// Timer contexts: the handle game code holds (ITimerContext), the pooled base of every timer and
// group (TimerContextBase) with its callbacks, completion, cancel and reset, and the base of
// the timers that the scheduler advances once per frame (TimerContext).
//
// Sections: callback kinds - handles - TimerContextBase - TimerContext.
//
// A context is pooled: it ends (complete, cancel, stop) by going back to its pool at once, and
// every handle to it then reads as none. Every call runs on the main thread.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Callback.h"
#include "engine/core/CallbackList.h"
#include "engine/pool/LazyBlock.h"
#include "engine/pool/SlabPool.h"

namespace LumoTimer {

class ITimerContext;
class TimerContextBase;
class TimerPoolBase;
class TimerScheduler;

// ---- callback kinds ----
// time: the context's own accumulated seconds; delta: the scaled time added in this update.
using TimerAction = Engine::Callback<void(float time, float delta)>;
using TimerFunc = Engine::Callback<bool(float time, float delta)>;
using ContextAction = Engine::Callback<void(ITimerContext context)>;

// ---- handles ----
// A context as one hand-out of its pool: none once the context ended (or for a default handle).
class ITimerContext {
public:
    ITimerContext() = default;
    explicit ITimerContext(TimerContextBase* context) : h_(context) {}

    TimerContextBase* Get() const { return h_.Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool none() const { return h_.object() == nullptr; }  // a default handle, not a stale one
    TimerContextBase* object() const { return h_.object(); }  // identity, live or not
    bool operator==(const ITimerContext& o) const { return h_ == o.h_; }

    const std::string& id() const;  // empty once ended
    template <class T>
    ITimerContext Bind(T data) const;
    template <class T>
    T GetBind() const;  // T's default when nothing, or no T, is bound, or the context ended

private:
    Engine::PoolHandle<TimerContextBase> h_;
};

// A handle that resolves to the concrete type it was allocated as (TimeEx::NewContext<T>).
template <class T>
class TimerHandle : public ITimerContext {
public:
    TimerHandle() = default;
    explicit TimerHandle(T* context) : ITimerContext(context) {}
    T* Get() const { return static_cast<T*>(ITimerContext::Get()); }
    T* operator->() const { return Get(); }
};

// ---- TimerContextBase ----
// What most timers never use, made on the first callback, id or bind and given back at the reset.
struct TimerExtras {
    std::any bind;
    Engine::CallbackList<void(ITimerContext)> onComplete, onCancel, onBegin;
    Engine::CallbackList<void(float, float)> onTick;
    std::string id;
    void Clear();
};

class TimerContextBase : public Engine::Pooled {
public:
    TimerContextBase() = default;
    TimerContextBase(const TimerContextBase&) = delete;
    TimerContextBase& operator=(const TimerContextBase&) = delete;
    virtual ~TimerContextBase() = default;

    bool valid() const { return !idle(); }  // handed out by its pool
    bool isDone() const { return isDone_; }
    const std::string& id() const;
    const void* owner() const { return owner_; }
    ITimerContext Self() { return ITimerContext(this); }

    // ---- the bound user data
    void Bind(std::any data) { extras_.Use().bind = std::move(data); }
    const std::any* bind() const { return extras_.get() ? &extras_.get()->bind : nullptr; }  // none: nothing bound yet

    // ---- callbacks: appended whatever the state; none is ignored
    void OnComplete(ContextAction action) { Add(&TimerExtras::onComplete, std::move(action)); }
    void OnCancel(ContextAction action) { Add(&TimerExtras::onCancel, std::move(action)); }
    void OnBegin(ContextAction action) { Add(&TimerExtras::onBegin, std::move(action)); }
    void OnTick(TimerAction action);

    // ---- settings: stored only while valid
    void SetId(std::string id);
    void SetOwner(const void* owner);
    virtual void SetTimeScale(float timeScale);
    virtual void Pause() = 0;
    virtual void UnPause() = 0;

    // ---- ending early: nothing once ended; both recycle the context
    void Stop() { End(false); }
    void Cancel() { End(true); }  // with the onCancel callbacks

protected:
    // Ends the context normally: onComplete, then back to its pool (also when a callback threw).
    void Complete();
    void InvokeTick(float time, float delta);
    virtual void Reset();         // on hand-out and on take-back
    virtual void StopChildren() {}
    // A state change the scheduler's per-frame record must see.
    virtual void Touch() {}
    // True once the context ended after `generation` was read (recycled or handed out anew).
    bool Gone(uint32_t generation) const { return idle() || this->generation() != generation; }
    // Runs a callback list when there is one; an exception ends the call and reaches the caller.
    template <class List, class... A>
    void Invoke(List TimerExtras::*list, A... a) {
        if (TimerExtras* x = extras_.get()) (x->*list).Invoke(a...);
    }
    bool HasTick() const { return extras_.get() && !extras_.get()->onTick.Empty(); }

    bool isDone_ = false;
    bool canceled_ = false;
    float timeScale_ = 1;

private:
    friend class TimeEx;
    friend class TimerContext;
    friend class TimerScheduler;
    friend class TimerPoolBase;
    template <class T>
    friend class TimerPool;

    void End(bool invoke);
    template <class List, class F>
    void Add(List TimerExtras::*list, F action) {
        if (action) (extras_.Use().*list).Add(std::move(action));
    }

    Engine::LazyBlock<TimerExtras> extras_;
    const void* owner_ = nullptr;
    TimerScheduler* scheduler_ = nullptr;  // the one whose lists hold it, while listCount_ > 0
    TimerPoolBase* pool_ = nullptr;
    uint32_t listIndex_ = 0;  // its entry in timers (a TimerContext) or groups
    int listCount_ = 0;       // entries it has there: a timer started twice has two
};

// ---- TimerContext ----
class TimerContext : public TimerContextBase {
public:
    // Once per frame, from the scheduler, with the engine's scaled frame delta.
    void Update(float delta);
    void Pause() override;
    void UnPause() override;
    void SetTimeScale(float timeScale) override;

protected:
    virtual void OnUpdate(float time, float delta) = 0;
    void Reset() override;
    // True when, until the accumulated time reaches *due, an update would only add time.
    // User types answer false, so they get every update.
    virtual bool Steady(float* due) const { return false; }
    void Touch() override;

    float time = 0;
    bool pause = false;
    bool beginCalled = false;

private:
    friend class TimerScheduler;
    bool SteadyNow(float* due) const { return beginCalled && !pause && !HasTick() && Steady(due); }
};

// ---- handle templates ----
template <class T>
ITimerContext ITimerContext::Bind(T data) const {
    if (TimerContextBase* c = Get()) c->Bind(std::move(data));
    return *this;
}

template <class T>
T ITimerContext::GetBind() const {
    TimerContextBase* c = Get();
    const std::any* bound = c ? c->bind() : nullptr;
    const T* v = bound ? std::any_cast<T>(bound) : nullptr;
    return v ? *v : T{};
}

}  // namespace LumoTimer
