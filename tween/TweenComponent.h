// TweenComponent: a tween put on a node as authored data and played without code. Play builds
// one group (a sequence or a parallel) from the active actors, wires the component's five
// events to the group's callbacks and runs it; the group never recycles itself, so Play and
// ReStart replay it. Everything goes through the Tween facade. At most one per node.
//
// Sections: settings - events - operations - life cycle.
//
// The group is held through its generation-checked handle: a group recycled under the
// component (Tween::KillTweens(), also run when the "Tween" node goes) counts as none, so Play
// builds a new one and the other operations do nothing. Disabling releases the group, ended or
// not; only a group that had not ended raises onCancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/SerializableEvent.h"
#include "tween/Tween.h"
#include "tween/TweenComponentActor.h"

namespace LumoTween {

using TweenComponentEvent = Engine::SerializableEvent<ITweenContext<>>;
using TweenComponentTickEvent = Engine::SerializableEvent<ITweenContext<>, float, float>;

class TweenComponent : public Engine::Component {
public:
    enum class Mode : int32_t { Sequence = 0, Parallel = 1 };

    TweenComponent() = default;
    ~TweenComponent() override;

    // ---- settings (stored)
    Mode mode = Mode::Sequence;
    float timeScale = 1;
    int32_t loops = 1;  // -1: endless
    std::string id;
    bool PlayOnAwake = false;
    // In play order. The group built by Play keeps its own share of each actor it uses, so
    // changing the list afterwards never frees an actor under the group.
    std::vector<std::shared_ptr<TweenComponentActor<>>> actors;

    // ---- events (stored); the group passes itself as the context
    TweenComponentEvent onRewind;
    TweenComponentEvent onCancel;
    TweenComponentEvent onBegin;
    TweenComponentEvent onComplete;
    TweenComponentTickEvent onTick;

    // The group built by the last Play; a stale handle once it was recycled.
    ITweenGroup context() const { return context_; }

    // ---- operations
    void Play();     // restarts the group it has, else builds and runs a new one
    void ReStart();  // the component's timeScale, then Tween::ReStart; nothing without a group
    void Pause();
    void UnPause();
    void Stop();
    void Rewind();
    void Cancel();
    bool paused() const;    // true without a group
    bool hasValue() const;  // whether there is a live group

    // The first actor that is a T, or none.
    template <class T>
    T* FindActor() const {
        for (const auto& actor : actors)
            if (T* found = dynamic_cast<T*>(actor.get())) return found;
        return nullptr;
    }

    const std::type_info* OnePerNodeKind() const override { return &typeid(TweenComponent); }

protected:
    // ---- life cycle
    void Awake() override;      // forgets any group, then Play when PlayOnAwake
    void OnDisable() override;  // releases the group (see the file comment)

private:
    void Forget();  // the group, if any, recycled silently

    ITweenGroup context_;
};

}  // namespace LumoTween
