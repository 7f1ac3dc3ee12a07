// TweenContextBase: what every pooled tween shares (flags, time scale, id, owner, the five
// callback lists and the endings), and TweenContext, the base of per-frame tweens.
//
// Every ending sets its flag, runs its callback, stops the children and recycles, in that
// order. When user code run by an operation ends, reruns or recycles that same context, the
// operation does nothing more to it: each of those starts a new "use" of the context, and
// operations check the use after every call out. A callback's exception does not cut an
// ending short: the ending completes and the first exception is rethrown at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/pool/LazyBlock.h"
#include "engine/pool/SlabPool.h"
#include "tween/TweenHandle.h"

namespace LumoTween {

using TweenAction = Engine::Callback<void(ITweenContext<>)>;
using TweenTickAction = Engine::Callback<void(ITweenContext<>, float time, float delta)>;

inline void Raise(const std::exception_ptr& error) {
    if (error) std::rethrow_exception(error);
}

// What most tweens never use, made on the first callback or id and given back at the reset.
struct TweenExtras {
    Engine::CallbackList<void(ITweenContext<>)> onBegin, onComplete, onCancel, onRewind;
    Engine::CallbackList<void(ITweenContext<>, float, float)> onTick;
    std::string id;
    void Clear();
};

class TweenContextBase : public Engine::Pooled {
public:
    virtual ~TweenContextBase() = default;
    TweenContextBase(const TweenContextBase&) = delete;
    TweenContextBase& operator=(const TweenContextBase&) = delete;

    // ---- reads
    bool autoCycle() const { return autoCycle_; }
    bool isDone() const { return isDone_; }
    bool canceled() const { return canceled_; }
    bool valid() const { return !idle(); }  // out of its pool
    bool paused() const { return paused_; }
    float timeScale() const { return timeScale_; }
    const std::string& id() const;
    const void* owner() const { return owner_; }
    TweenContextState state() const { return state_; }
    uint32_t use() const { return use_; }                // advanced at every run and ending
    ITweenContext<> handle() { return ITweenContext<>(this); }
    virtual float GetPercent() const = 0;
    virtual const char* TypeName() const = 0;  // the context's text form

    // ---- callbacks (appended; the same action twice runs twice)
    void OnBegin(TweenAction action) { Add(&TweenExtras::onBegin, std::move(action)); }
    void OnComplete(TweenAction action) { Add(&TweenExtras::onComplete, std::move(action)); }
    void OnCancel(TweenAction action) { Add(&TweenExtras::onCancel, std::move(action)); }
    void OnRewind(TweenAction action) { Add(&TweenExtras::onRewind, std::move(action)); }
    void OnTick(TweenTickAction action);

    // ---- settings
    void SetAutoCycle(bool cycle) { autoCycle_ = cycle; }
    void SetId(std::string id);
    void SetOwner(const void* owner) { owner_ = owner; }
    virtual void SetTimeScale(float timeScale);  // only while valid

    // ---- life
    virtual void Pause();    // only while valid and not paused
    virtual void UnPause();  // only while valid and paused
    // false when an onBegin callback ended or recycled the context: the run stops there. A
    // throwing onBegin does not: the run goes on and its exception is raised at the end.
    bool Run();
    void Stop();                       // no callback; stops the children; recycles when autoCycle
    void Complete(bool callComplete);  // nothing when done or canceled
    void Rewind();                     // Stop, onRewind, then the subclass's rewind
    void Recycle();                    // nothing when not valid

    // ---- pool contract (the pool alone calls these)
    void OnGet();  // handed out: valid, Allocate, reset
    void OnSet();  // taken back: not valid, Sleep, reset

protected:
    TweenContextBase() = default;

    virtual void Reset();
    // Run, with the first exception of onBegin kept in error.
    virtual bool Start(std::exception_ptr& error);
    virtual void StopChildren() {}
    virtual void OnRewind() = 0;
    // Hands the context back to the pool of its concrete class.
    virtual bool ReturnToPool() = 0;
    // Something a per-frame step reads changed: flags, use, time scale or the tick list.
    virtual void Changed() {}

    void Complete();
    // The bare callbacks: the flag, then the list; false when the callback started a new use.
    bool InvokeComplete(std::exception_ptr& error);
    bool InvokeCancel(std::exception_ptr& error);
    void SetCancel();
    void InvokeTick(float time, float tick, std::exception_ptr& error);
    void TryRecycle();

    void BeginRun();  // the shared start of Run: state, flags and a new use
    void NewUse();
    // Stops the children and recycles when autoCycle, unless user code started a new use
    // since u; then raises error.
    void Finish(uint32_t u, std::exception_ptr& error);

    // Runs every entry of the list present when it starts, even when one recycles the
    // context; an exception ends the walk and is stored in error when it holds none yet.
    template <class List, class... A>
    void Fire(List TweenExtras::*list, std::exception_ptr& error, A... a) {
        TweenExtras* x = extras_.get();
        if (!x) return;
        try {
            (x->*list).InvokeAll(a...);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    bool HasTick() const { return extras_.get() && !extras_.get()->onTick.Empty(); }

private:
    friend class TweenScheduler;
    friend class Tween;
    enum class Listed : uint8_t { None, Wait, Run, Group };

    void Cancel();
    template <class List, class F>
    void Add(List TweenExtras::*list, F action) {
        if (action) (extras_.Use().*list).Add(std::move(action));
    }

    const void* owner_ = nullptr;
    Engine::LazyBlock<TweenExtras> extras_;
    uint32_t schedulerId_ = 0;  // the scheduler that handed it out; 0: none
    uint32_t listIndex_ = 0;
    float timeScale_ = 1;
    uint32_t use_ = 0;
    TweenContextState state_ = TweenContextState::Sleep;
    Listed listed_ = Listed::None;
    bool autoCycle_ = true;
    bool isDone_ = false;
    bool canceled_ = false;
    bool paused_ = false;
};

// TweenContext<> is the base of the tweens the scheduler advances once per frame;
// TweenContext<T, Target> (TweenValueContext.h) is the value tween, its one subclass.
template <class T = void, class Target = void>
class TweenContext;

struct RunRecord;

template <>
class TweenContext<void, void> : public TweenContextBase {
public:
    // The scheduler's hooks: the context's state moves into the run list's record when it is
    // listed (the whole step state when it fits, else the record's head) and back home for
    // none; LineMovedTo follows the record when the list moves it.
    virtual void PlaceLine(RunRecord* record) = 0;
    virtual void LineMovedTo(RunRecord* record) = 0;

    virtual float time() const = 0;  // elapsed time (during the delay: the delay clock)

    // One frame: nothing while paused, done or canceled; otherwise MoveNext, then onTick
    // while it goes on, or the completion and the recycle when it ends.
    void Update(float deltaTime);

protected:
    // time 0, the base's start, onBegin, then OnRun.
    bool Start(std::exception_ptr& error) override;

    virtual bool MoveNext(float delta) = 0;
    virtual void OnRun() = 0;
    virtual void SetTime(float value) = 0;
    // The end of a step that did not end or rerun the context: onTick while it goes on, else
    // the completion and the recycle.
    void EndStep(bool goesOn, float deltaTime);
};

}  // namespace LumoTween
