// An event's handler list: delegates in a lock-free list (adding and removing by
// compare-and-swap), dispatched in subscription order over the array read at the start of the
// dispatch. Removing takes out the last occurrence of an equal delegate.
// An empty delegate is refused when it is added (an error line through Log.FE), so a dispatch
// never calls one.
#pragma once

#include "core/Log.h"
#include "engine/core/Delegate.h"
#include "engine/core/HandlerList.h"

namespace Corvane {

using Engine::Delegate;

inline constexpr std::string_view EmptyHandlerRefused = "Empty handler refused";

template <class... A>
class HandlerList : public Engine::HandlerList<Delegate<void(A...)>> {
public:
    using Handler = Delegate<void(A...)>;

    void Add(const Handler& h) {
        if (!h) {
            Log::FE(EmptyHandlerRefused);
            return;
        }
        Engine::HandlerList<Handler>::Add(h);
    }
};

}  // namespace Corvane
