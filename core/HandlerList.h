// An event's handler list: delegates in a lock-free list (adding and removing by
// compare-and-swap), dispatched in subscription order over the array read at the start of the
// dispatch. Removing takes out the last occurrence of an equal delegate.
#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/HandlerList.h"

namespace Corvane {

using Engine::Delegate;

template <class... A>
using HandlerList = Engine::HandlerList<Delegate<void(A...)>>;

}  // namespace Corvane
