// The actors of a TweenComponent: each describes one child of the component's group through
// authored settings and one creation step. The package gives only the abstract bases; the
// concrete actors (what value of which target they animate) come from the game code, which
// registers them so that they load from templates (see Describe).
//
// Sections: the base (TweenComponentActor<>) - value tween actors (TweenComponentContextActor,
// TweenComponentActor<T, TTarget>) - nested group actors (TweenGroupComponentActor<>,
// TweenGroupComponentActor<TTarget>) - target resolution.
//
// Targets are liveness-checked handles: a destroyed target reads as none and is resolved again.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Console.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/AnimationCurve.h"
#include "tween/Tween.h"

namespace LumoTween {

// ---- target resolution ----
// The target when it is set and alive; otherwise, from transform, the node itself when TTarget
// is the node type, else the node's component of type TTarget. None still: the console error
// "Can not GetComponent<{0}>() from {1}" with TTarget's full name and the node's name.
template <class TTarget>
void ResolveTarget(Engine::Ref<TTarget>& target, const Engine::Ref<Engine::Node>& transform) {
    if (target) return;
    Engine::Node* node = transform.Get();
    if constexpr (std::is_same_v<TTarget, Engine::Node>)
        target = node;
    else if (node != nullptr)
        target = node->GetComponent<TTarget>();
    if (!target)
        Engine::Console::Error("Can not GetComponent<{0}>() from {1}", Engine::TypeName::Full(typeid(TTarget)),
                               node != nullptr ? node->name() : std::string());
}

// ---- the base ----
template <class T = void, class TTarget = void>
class TweenComponentActor;

template <>
class TweenComponentActor<void, void> {
public:
    virtual ~TweenComponentActor() = default;

    Engine::Ref<Engine::Node> transform;  // the owning component's node, set by Play; not stored
    std::string id;                       // given to the created context
    float duration = 1;                   // given to a value tween
    bool active = true;                   // whether Play uses this actor

    // The factory Play gives the group: the progress back to 0, then a new child (none: skipped).
    ITweenContext<> Create() {
        _percent = 0;
        return _Create();
    }
    float percent() const { return _percent; }
    void ResetPercent() { _percent = 0; }

protected:
    virtual ITweenContext<> _Create() = 0;

    float _percent = 0;  // the last known progress; not stored
};

// ---- value tween actors ----
class TweenComponentContextActor : public TweenComponentActor<> {
public:
    enum class CurveType : int32_t { Ease = 0, AnimationCurve = 1 };

    Engine::AnimationCurve curve;
    Ease ease = Ease::Linear;
    CurveType curveType = CurveType::Ease;
    LoopType loopType = LoopType::Restart;
    int32_t loops = 1;
    float delay = 0;
    float sourceDelta = 0;
    bool snap = false;

protected:
    // An evaluator over curve, shared by the tweens of successive passes and made again only
    // when curve changed, so a replay allocates none.
    const Evaluator& CurveEvaluator() {
        if (!curveEvaluated_ || !(evaluatedCurve_ == curve)) {
            evaluatedCurve_ = curve;
            curveEvaluator_ = Evaluator(AnimationCurveEvaluator(curve));
            curveEvaluated_ = true;
        }
        return curveEvaluator_;
    }

private:
    Engine::AnimationCurve evaluatedCurve_;
    Evaluator curveEvaluator_;
    bool curveEvaluated_ = false;
};

// A concrete actor derives from TweenComponentActor<T, TTarget>, makes its value tween of the
// target in OnCreate (normally a Tween factory with auto-run on) and registers itself with the
// context actor as its base:
//     ENGINE_TYPE(FadeActor, TweenComponentContextActor) { FadeActor::Describe(type); }
template <class T, class TTarget>
class TweenComponentActor : public TweenComponentContextActor {
public:
    using Target = Engine::Ref<TTarget>;
    using Context = ITweenContext<T, Target>;

    Target target;

    // Registers the stored field of this level (target) on a concrete actor D.
    template <class D>
    static void Describe(Engine::TypeBuilder<D, TweenComponentContextActor>& type) {
        type.Field("target", &TweenComponentActor::target);
    }

protected:
    virtual Context OnCreate() = 0;

    // The actor's settings override whatever OnCreate gave; a tween of none gets none.
    ITweenContext<> _Create() final {
        ResolveTarget(target, transform);
        Context c = OnCreate();
        if (!c) return {};
        Tween::SetLoop(c, loopType, loops);
        Tween::SetDelay(c, delay);
        Tween::SetSnap(c, snap);
        Tween::SetDuration(c, duration);
        Tween::SetSourceDelta(c, sourceDelta);
        Tween::SetId(c, id);
        if (curveType == CurveType::AnimationCurve)
            Tween::SetEvaluator(c, CurveEvaluator());
        else
            Tween::SetEase(c, ease);
        return c;
    }
};

// ---- nested group actors ----
template <class TTarget = void>
class TweenGroupComponentActor;

template <>
class TweenGroupComponentActor<void> : public TweenComponentActor<> {
public:
    int32_t loops = 1;
    bool snap = false;  // stored for the concrete actor; not applied here
};

// OnCreate must return a group that already runs (Tween::Run): the outer group does not run its
// children. Registered like the value actors, with TweenGroupComponentActor<> as the base.
template <class TTarget>
class TweenGroupComponentActor : public TweenGroupComponentActor<> {
public:
    using Target = Engine::Ref<TTarget>;

    Target target;

    template <class D>
    static void Describe(Engine::TypeBuilder<D, TweenGroupComponentActor<>>& type) {
        type.Field("target", &TweenGroupComponentActor::target);
    }

protected:
    virtual ITweenGroup OnCreate() = 0;

    ITweenContext<> _Create() final {
        ResolveTarget(target, transform);
        ITweenGroup g = OnCreate();
        if (!g) return {};
        Tween::SetId(g, id);
        Tween::SetLoops(g, loops);
        return g;
    }
};

}  // namespace LumoTween
