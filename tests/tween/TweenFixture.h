// Value tweens on plain float boxes for the tween tests: captureless accessors, a context
// from the package pool, and a recorder of the values each step leaves on the box.
#pragma once

#include <vector>

#include "tween/TweenValueContext.h"

namespace TweenTest {

struct Box {
    float v = 0;
    int sets = 0;
};

inline float GetV(Box* b) { return b->v; }
inline void SetV(Box* b, float v) {
    b->v = v;
    ++b->sets;
}

// Tag gives a test its own pool, so it knows which context the pool hands out next.
template <int Tag = 0>
struct TaggedBox : Box {};

template <class B = Box>
using FloatTween = LumoTween::TweenContext<float, B*>;

template <class B = Box>
FloatTween<B>* NewFloatTween(B& box, float start, float end, float duration) {
    FloatTween<B>* c = LumoTween::ContextPool<FloatTween<B>>::Shared().Get();
    c->Config(&box, start, end, duration, [](B* b) { return GetV(b); }, [](B* b, float v) { SetV(b, v); }, false);
    return c;
}

}  // namespace TweenTest
