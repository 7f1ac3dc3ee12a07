// Tween: the static facade of the package. Factories of value tweens, waits and groups,
// samplers, the context and value operations, await, cleanup by owner, the calculator
// registry and the allocation and recycle events.
//
// Outside play mode there is no scheduler: the factories and the groups return none and the
// operations that need a scheduler do nothing. Every operation through a stale handle (its
// context back in its pool or handed out again) does nothing and returns the handle.
//
// Sections: events - factories - samplers - groups - context operations - value settings -
// await - cleanup and queries - internals.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/AwaitQueue.h"
#include "engine/core/Delegate.h"
#include "engine/core/Format.h"
#include "engine/core/HandlerList.h"
#include "engine/core/TypeName.h"
#include "tween/CalculatorRegistry.h"
#include "tween/TweenGroups.h"
#include "tween/TweenScheduler.h"
#include "tween/TweenValueContext.h"

namespace LumoTween {

// ---- await ----
template <class TResult>
class IAwaiter {
public:
    // True lets the waiting code go straight to GetResult; otherwise it hands over a continuation.
    virtual bool IsCompleted() const = 0;
    virtual TResult GetResult() const = 0;
    virtual void OnCompleted(std::function<void()> continuation) = 0;
    virtual void UnsafeOnCompleted(std::function<void()> continuation) = 0;

protected:
    // Protected and not virtual, so an awaiter cannot be deleted through this interface; awaiters
    // are held by value as their concrete type.
    ~IAwaiter() = default;
};

// Resumes its continuations once, inside the context's completion, after the callbacks added
// before it; never when the context ends otherwise (the waiting routines are then freed).
template <class H>
class ITweenContextAwaitor final : public IAwaiter<H>, public Engine::Awaitable<ITweenContextAwaitor<H>> {
public:
    // Only stores the handle. Nothing runs the queue until the link from Attach has been added to
    // the context's completion callbacks, which GetAwaiter does.
    explicit ITweenContextAwaitor(H op) : op_(op) {}

    // Inside the completion a handler before this one may have recycled or restarted the
    // context: the running queue still says it completed.
    bool IsCompleted() const override { return op_.isDone() || queue_.Running(); }
    // The continuation goes into the awaiter's own queue, not to the context. The context holds
    // just the link, so several continuations on one awaiter share a single completion callback.
    void OnCompleted(std::function<void()> continuation) override { queue_.Add(std::move(continuation)); }
    // Behaves exactly like OnCompleted; both names exist to satisfy the interface.
    void UnsafeOnCompleted(std::function<void()> continuation) override { queue_.Add(std::move(continuation)); }
    // Hands back the awaited handle without blocking or checking it. If the context was recycled
    // on completion, that handle is already stale and further operations through it do nothing.
    H GetResult() const override { return op_; }

    typename Engine::AwaitQueue<ITweenContextAwaitor>::Link Attach() { return queue_.Attach(); }

private:
    H op_;
    Engine::AwaitQueue<ITweenContextAwaitor> queue_;
};

// Only static members, so there is no object to create or keep. The factories share one path:
// Allocate takes a context from the scheduler and raises the allocate event, a Config call fills
// it in, and Typed wraps it in a handle that is empty when there was no scheduler. The setters
// then work through that handle, and because each returns it, calls can be chained without testing
// for none in between.
class Tween {
public:
    // ---- events (handlers are added and removed without locks)
    using ContextEvent = Engine::Delegate<void(ITweenContext<>)>;
    // Raised before the factory configures the context, so a handler sees a context whose target,
    // values and duration have not been set yet. Contexts made for samplers and groups raise it
    // too.
    static Engine::HandlerList<ContextEvent> onContextAllocate;
    // Raised by RecycleContext after the context has been handed back, so a handler should not
    // expect to go on using it.
    static Engine::HandlerList<ContextEvent> onContextRecycle;

    // A nested type like this cannot be deduced from an argument, so in the factories T and Target
    // come from the other parameters and a lambda can still convert to the accessor type.
    template <class T, class Target>
    using Getter = typename TweenLine<T, Target>::Getter;
    template <class T, class Target>
    using Setter = typename TweenLine<T, Target>::Setter;

    // ---- factories
    template <class T, class Target>
    static ITweenContext<T, Target> DoGoto(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                                           Setter<T, Target> setter, bool snap, bool autoRun = true) {
        // None is not an error here: Config is skipped and Typed turns the null into an empty
        // handle.
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->Config(target, start, end, duration, getter, setter, snap);
        return Typed(c);
    }
    // The same with captureless accessors, which the per-frame step then calls directly.
    template <class T, class Target, class G, class S>
        requires StatelessAccessor<G, Getter<T, Target>> && StatelessAccessor<S, Setter<T, Target>>
    static ITweenContext<T, Target> DoGoto(Target target, const T& start, const T& end, float duration, G getter, S setter,
                                           bool snap, bool autoRun = true) {
        // Chosen over the overload above for captureless lambdas, since G and S match them exactly
        // while the other needs a conversion. Accessors that fail the constraint fall back to that
        // overload.
        auto* c = Allocate<T, Target>(autoRun);
        if (!c) return {};
        c->Config(target, start, end, duration, Getter<T, Target>(getter), Setter<T, Target>(setter), snap);
        // Comes after Config, which received the same two accessors as ordinary Getter and Setter
        // values; this call adds their types, so that the step can name them at compile time.
        c->template InlineAccessors<G, S>();
        return Typed(c);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> DoShake(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                                            Setter<T, Target> setter, const T& strength, int32_t frequency = 10,
                                            float dampingRatio = 1, bool snap = false, bool autoRun = true) {
        // The order of arguments changes on the way: ShakeConfig takes snap before strength, while
        // this signature has it after dampingRatio. Numbers and bool convert to one another
        // silently, so a swapped pair among them can still compile.
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->ShakeConfig(target, start, end, duration, getter, setter, snap, strength, frequency, dampingRatio);
        return Typed(c);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> DoPunch(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                                            Setter<T, Target> setter, const T& strength, int32_t frequency = 10,
                                            float dampingRatio = 1, bool snap = false, bool autoRun = true) {
        // Same shape and defaults as DoShake; only the configuring call differs.
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->PunchConfig(target, start, end, duration, getter, setter, snap, strength, frequency, dampingRatio);
        return Typed(c);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> DoJump(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                                           Setter<T, Target> setter, const T& strength, int32_t jumpCount = 5,
                                           float jumpDamping = 2, bool snap = false, bool autoRun = true) {
        // Here the two numbers are the jump count and its damping, with defaults of 5 and 2
        // instead of the 10 and 1 used for shake and punch.
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->JumpConfig(target, start, end, duration, getter, setter, snap, strength, jumpCount, jumpDamping);
        return Typed(c);
    }
    // There is no start or end value, only points. T is deduced from the span, so a std::vector is
    // accepted only when T is named explicitly; otherwise pass a std::span<const T>.
    template <class T, class Target>
    static ITweenContext<T, Target> DoArray(Target target, float duration, Getter<T, Target> getter, Setter<T, Target> setter,
                                            std::span<const T> points, bool snap = false, bool autoRun = true) {
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->ArrayConfig(target, duration, getter, setter, snap, points);
        return Typed(c);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> DoBezier(Target target, float duration, Getter<T, Target> getter, Setter<T, Target> setter,
                                             std::span<const T> points, bool snap = false, bool autoRun = true) {
        // Follows DoArray step for step, with the points handed to BezierConfig.
        auto* c = Allocate<T, Target>(autoRun);
        if (c) c->BezierConfig(target, duration, getter, setter, snap, points);
        return Typed(c);
    }
    static ITweenContext<> DoWait(float duration, bool autoRun = true);

    // ---- samplers: configure the pair's cached context and sample it at duration * progress
    template <class T, class Target>
    static void Sample(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                       Setter<T, Target> setter, bool snap, float progress) {
        // The pair's context is shared by all samplers of the same T and Target, so each call
        // configures it again before sampling. Progress is not clamped here: with a duration of 2,
        // a progress of 0.25 samples at time 0.5 and a progress of 1.5 at time 3.
        if (auto* c = GetSample<T, Target>()) c->Config(target, start, end, duration, getter, setter, snap).Sample(duration * progress);
    }
    template <class T, class Target>
    static void SampleShake(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                            Setter<T, Target> setter, const T& strength, int32_t frequency = 10, float dampingRatio = 1,
                            bool snap = false, float progress = 1) {
        // Progress defaults to 1 here, unlike in Sample, so leaving it out samples at the full
        // duration.
        if (auto* c = GetSample<T, Target>())
            c->ShakeConfig(target, start, end, duration, getter, setter, snap, strength, frequency, dampingRatio).Sample(duration * progress);
    }
    template <class T, class Target>
    static void SamplePunch(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                            Setter<T, Target> setter, const T& strength, int32_t frequency = 10, float dampingRatio = 1,
                            bool snap = false, float progress = 1) {
        if (auto* c = GetSample<T, Target>())
            c->PunchConfig(target, start, end, duration, getter, setter, snap, strength, frequency, dampingRatio).Sample(duration * progress);
    }
    template <class T, class Target>
    static void SampleJump(Target target, const T& start, const T& end, float duration, Getter<T, Target> getter,
                           Setter<T, Target> setter, const T& strength, int32_t jumpCount = 5, float jumpDamping = 2,
                           bool snap = false, float progress = 1) {
        if (auto* c = GetSample<T, Target>())
            c->JumpConfig(target, start, end, duration, getter, setter, snap, strength, jumpCount, jumpDamping).Sample(duration * progress);
    }
    template <class T, class Target>
    static void SampleArray(Target target, float duration, Getter<T, Target> getter, Setter<T, Target> setter,
                            std::span<const T> points, bool snap = false, float progress = 1) {
        if (auto* c = GetSample<T, Target>()) {
            // The points are loaded explicitly because a sampled context is never run from here;
            // LoadPoints has to come before Sample, which needs the points of this call and not
            // those of an earlier one.
            c->ArrayConfig(target, duration, getter, setter, snap, points).LoadPoints();
            c->Sample(duration * progress);
        }
    }
    template <class T, class Target>
    static void SampleBezier(Target target, float duration, Getter<T, Target> getter, Setter<T, Target> setter,
                             std::span<const T> points, bool snap = false, float progress = 1) {
        if (auto* c = GetSample<T, Target>()) {
            c->BezierConfig(target, duration, getter, setter, snap, points).LoadPoints();
            c->Sample(duration * progress);
        }
    }
    static void SampleWait(float duration, float progress);

    // ---- groups (not started until Run)
    static ITweenGroup Sequence();
    static ITweenGroup Parallel();
    // Gives the group a factory rather than a finished context, and returns the same group so that
    // several can be added in a chain.
    static ITweenGroup NewContext(ITweenGroup group, TweenFactory factory);
    static ITweenGroup SetLoops(ITweenGroup group, int32_t loops);

    // ---- context operations
    template <class H>
    static H Run(H t) {
        // Get gives none for a stale handle, which is what makes this and the operations below
        // harmless on a recycled context. H is the caller's own handle type, so a typed handle
        // stays typed along the chain.
        if (TweenContextBase* c = t.Get()) RunContext(*c);
        return t;
    }
    // Stops (without recycling) and runs again a live context; for a stale handle writes
    // "The {0} have be in pool,{1}:{2}" and changes nothing.
    template <class H>
    static H ReStart(H context) {
        // Unlike the other operations, this one passes the handle on and not the context, because
        // the error message for a stale handle still needs its raw pointer.
        ReStartContext(context);
        return context;
    }
    template <class H>
    static H Pause(H t) { if (auto* c = t.Get()) c->Pause(); return t; }
    template <class H>
    static H UnPause(H t) { if (auto* c = t.Get()) c->UnPause(); return t; }
    template <class H>
    static H Stop(H t) { if (auto* c = t.Get()) c->Stop(); return t; }
    template <class H>
    static H Complete(H t, bool callComplete) { if (auto* c = t.Get()) c->Complete(callComplete); return t; }
    // A completion with callComplete false. It takes the untyped handle and returns nothing, so it
    // can only end a chain.
    static void Cancel(ITweenContext<> context) { Complete(context, false); }
    template <class H>
    static H Rewind(H t) { if (auto* c = t.Get()) c->Rewind(); return t; }
    // Once the context is back in its pool the returned handle is stale, so operations chained
    // after this one have no effect.
    template <class H>
    static H Recycle(H t) { if (auto* c = t.Get()) c->Recycle(); return t; }
    template <class H>
    static H SetTimeScale(H t, float value) { if (auto* c = t.Get()) c->SetTimeScale(value); return t; }
    template <class H>
    static H SetAutoCycle(H t, bool value) { if (auto* c = t.Get()) c->SetAutoCycle(value); return t; }
    template <class H>
    static H SetId(H t, std::string value) { if (auto* c = t.Get()) c->SetId(std::move(value)); return t; }
    // The owner is an untyped address, used to pick out contexts in KillTweens. Both calls must
    // pass the same address: under multiple inheritance, pointers to different bases of one object
    // can differ once converted to void.
    template <class H>
    static H AddTo(H context, const void* view) { if (auto* c = context.Get()) c->SetOwner(view); return context; }
    // Callbacks accumulate: adding the same action twice makes it run twice, in the order added.
    template <class H>
    static H OnBegin(H t, TweenAction action) { if (auto* c = t.Get()) c->OnBegin(std::move(action)); return t; }
    template <class H>
    static H OnComplete(H t, TweenAction action) { if (auto* c = t.Get()) c->OnComplete(std::move(action)); return t; }
    template <class H>
    static H OnCancel(H t, TweenAction action) { if (auto* c = t.Get()) c->OnCancel(std::move(action)); return t; }
    template <class H>
    static H OnRewind(H t, TweenAction action) { if (auto* c = t.Get()) c->OnRewind(std::move(action)); return t; }
    template <class H>
    static H OnTick(H t, TweenTickAction action) { if (auto* c = t.Get()) c->OnTick(std::move(action)); return t; }

    // ---- value settings
    template <class T, class Target>
    static ITweenContext<T, Target> SetLoop(ITweenContext<T, Target> context, LoopType type, int32_t loops) {
        // Written out because Apply forwards a single value.
        if (auto* c = AsInstance(context)) c->SetLoop(type, loops);
        return context;
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetDelay(ITweenContext<T, Target> t, float value) { return Apply(t, &TweenContext<T, Target>::SetDelay, value); }
    template <class T, class Target>
    static ITweenContext<T, Target> SetSourceDelta(ITweenContext<T, Target> t, float delta) {
        return Apply(t, &TweenContext<T, Target>::SetSourceDelta, delta);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetEvaluator(ITweenContext<T, Target> t, Evaluator evaluator) {
        // Moved, so a shared evaluator changes hands without another reference being counted.
        if (auto* c = AsInstance(t)) c->SetEvaluator(std::move(evaluator));
        return t;
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetEase(ITweenContext<T, Target> t, Ease ease) { return SetEvaluator(t, Evaluator(ease)); }
    template <class T, class Target>
    static ITweenContext<T, Target> SetAnimationCurve(ITweenContext<T, Target> t, const Engine::AnimationCurve& curve) {
        // The curve is copied into the evaluator, so the caller may free its own curve afterwards.
        return SetEvaluator(t, Evaluator(AnimationCurveEvaluator(curve)));
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetSnap(ITweenContext<T, Target> t, bool value) { return Apply(t, &TweenContext<T, Target>::SetSnap, value); }
    template <class T, class Target>
    static ITweenContext<T, Target> SetDuration(ITweenContext<T, Target> t, float value) {
        return Apply(t, &TweenContext<T, Target>::SetDuration, value);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetFrequency(ITweenContext<T, Target> t, int32_t value) {
        return Apply(t, &TweenContext<T, Target>::SetFrequency, value);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetDampingRatio(ITweenContext<T, Target> t, float value) {
        return Apply(t, &TweenContext<T, Target>::SetDampingRatio, value);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetJumpCount(ITweenContext<T, Target> t, int32_t value) {
        return Apply(t, &TweenContext<T, Target>::SetJumpCount, value);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetJumpDamping(ITweenContext<T, Target> t, float value) {
        return Apply(t, &TweenContext<T, Target>::SetJumpDamping, value);
    }
    template <class T, class Target>
    static ITweenContext<T, Target> SetStrength(ITweenContext<T, Target> t, const T& value) {
        // Not routed through Apply, which passes its value by copy; strength goes on as a
        // reference.
        if (auto* c = AsInstance(t)) c->SetStrength(value);
        return t;
    }

    // ---- await: std::invalid_argument("context") for a handle that names no live context
    template <class H>
    static ITweenContextAwaitor<H> GetAwaiter(H context) {
        TweenContextBase* c = context.Get();
        // A context that completed and was recycled before the await also ends up here, since its
        // handle is stale by then. One that completed but is still live passes, and the awaiter
        // reports it as completed through isDone.
        if (!c) throw std::invalid_argument("context");
        ITweenContextAwaitor<H> awaiter(context);
        // Attached last in the list, so callbacks added earlier run before the waiting code
        // resumes. Each call makes a separate awaiter and adds another callback to the context.
        c->OnComplete(awaiter.Attach());
        return awaiter;
    }

    // ---- cleanup and queries
    static void KillTweens(const void* obj);  // those owned by obj (none: those with no owner)
    static void KillTweens(std::span<const void* const> owners);  // those owned by any of owners
    static void KillTweens();
    static std::vector<std::type_index> GetSupportTypes();
    static float GetDeltaTime();

    // ---- internals (package)
    template <class T>
    static const ValueCalculator<T>* GetValueCalculator() { return CalculatorRegistry::Get<T>(); }
    static TweenScheduler* GetScheduler();  // none outside play mode
    template <class T, class Target>
    static TweenContext<T, Target>* Allocate(bool autoRun) {
        TweenScheduler* s = GetScheduler();
        if (!s) return nullptr;
        TweenContext<T, Target>* c = s->AllocateContext<T, Target>(autoRun);
        // Raised before returning, which puts the event ahead of any configuration by the caller.
        RaiseAllocate(*c);
        return c;
    }
    static void RecycleContext(TweenContextBase& context);
    // None for a stale handle, so callers must test the result.
    static TweenContextBase* AsContextBase(const ITweenContext<>& t) { return t.Get(); }
    static void RunContext(TweenContextBase& c);
    static void ResetSamples();  // tests: forget the cached sample contexts

private:
    template <class T, class Target>
    static ITweenContext<T, Target> Typed(TweenContext<T, Target>* c) {
        return c ? ITweenContext<T, Target>(c) : ITweenContext<T, Target>();
    }
    template <class T, class Target>
    static TweenContext<T, Target>* AsInstance(const ITweenContext<T, Target>& context) {
        // Unchecked cast: it holds because a handle typed with T and Target is built by Typed from
        // a context of that same pair.
        return static_cast<TweenContext<T, Target>*>(context.Get());
    }
    template <class T, class Target, class V>
    static ITweenContext<T, Target> Apply(ITweenContext<T, Target> t, void (TweenContext<T, Target>::*set)(V), V value) {
        // V is deduced from both the setter and the value, and the two must agree. A setter passed
        // here therefore returns void and takes exactly that type; one taking a const reference
        // would not compile.
        if (auto* c = AsInstance(t)) (c->*set)(value);
        return t;
    }
    // The cached sample context of the pair, keyed "sample_{0}_{1}" by the types' full names.
    template <class T, class Target>
    static TweenContext<T, Target>* GetSample() {
        // Each T and Target pair has its own static, so the key is formatted once per pair and
        // reused by later samples.
        static const std::string key =
            Engine::Format("sample_{0}_{1}", Engine::TypeName::Full(typeid(T)), Engine::TypeName::Full(typeid(Target)));
        ITweenContext<> held = FindSample(key);
        // The cast relies on the key: it is built from both type names, so an entry under it holds
        // a context of this pair. If that context has been recycled, Get gives none and a new one
        // is allocated below.
        if (TweenContextBase* c = held.Get()) return static_cast<TweenContext<T, Target>*>(c);
        // Not run automatically: a sample context moves only when a sampler calls Sample on it.
        TweenContext<T, Target>* c = Allocate<T, Target>(false);
        if (c) {
            c->SetId(key);
            // Kept only when a context was allocated, so a call outside play mode caches nothing
            // and the next one tries again.
            KeepSample(key, *c);
        }
        return c;
    }
    static ITweenContext<> FindSample(const std::string& key);
    static void KeepSample(const std::string& key, TweenContextBase& c);
    static void RaiseAllocate(TweenContextBase& c);
    static void ReStartContext(const ITweenContext<>& context);
    static ITweenGroup Group(TweenContextBase* g);
};

}  // namespace LumoTween
