// Handles through which game code holds tweens: a context and the generation it had when it
// was handed out. A handle whose context went back to its pool, or was handed out again, is
// stale: it resolves to none, reads as an idle context, and operations through it do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/pool/SlabPool.h"

namespace LumoTween {

enum class TweenContextState : int32_t { Allocate = 0, Run = 1, Pause = 2, Sleep = 3 };

class TweenContextBase;

// ITweenContext<> holds any tween; ITweenContext<T, Target> a value tween of T on a Target.
template <class T = void, class Target = void>
class ITweenContext;

template <>
class ITweenContext<void, void> {
public:
    ITweenContext() = default;
    explicit ITweenContext(TweenContextBase* context) : h_(context) {}

    TweenContextBase* Get() const { return h_.Get(); }  // none when stale
    explicit operator bool() const { return Get() != nullptr; }
    TweenContextBase* raw() const { return h_.object(); }  // the context even when stale
    // The context while it has not been handed out again, even when it is idle in its pool.
    TweenContextBase* Unreissued() const;

    const std::string& id() const;
    bool isDone() const;
    bool autoCycle() const;
    bool paused() const;
    TweenContextState state() const;  // Sleep when stale
    float GetPercent() const;

    bool operator==(const ITweenContext&) const = default;

private:
    Engine::PoolHandle<TweenContextBase> h_;
};

// A sequence or a parallel.
class ITweenGroup : public ITweenContext<> {
public:
    ITweenGroup() = default;
    using ITweenContext<>::ITweenContext;
};

template <class T, class Target>
class ITweenContext : public ITweenContext<> {
public:
    ITweenContext() = default;
    using ITweenContext<>::ITweenContext;
};

}  // namespace LumoTween
