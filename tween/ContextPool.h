// ContextPool<C>: the package's first-in-first-out pool of one context class, over the
// engine's slab pool: the context's own hand-out and take-back steps run around it. Pools
// live for the process, so a handle to a recycled context stays safe to test, and are never
// destroyed: at exit the callbacks that live contexts hold (await links, game code) would
// reach state already gone.
#pragma once

#include "engine/pool/SlabPool.h"

namespace LumoTween {

template <class C>
class ContextPool {
public:
    static ContextPool& Shared() {
        static ContextPool* pool = new ContextPool();
        return *pool;
    }

    // The context idle longest, or a new one; valid and reset.
    C* Get() {
        C* c = slabs_.Get();
        c->OnGet();
        return c;
    }

    // False for none or for a context that is already idle.
    bool Set(C* c) {
        if (!slabs_.Set(c)) return false;
        c->OnSet();
        return true;
    }

    std::size_t idleCount() const { return slabs_.idleCount(); }

private:
    Engine::SlabPool<C> slabs_;
};

}  // namespace LumoTween
