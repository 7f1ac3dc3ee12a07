#include "startup/AOTView.h"

#include <algorithm>
#include <array>
#include <span>

#include "timer/TimeEx.h"
#include "tween/Tween.h"

namespace AOT {

namespace {

// Game code names a view as the owner of its timers and tweens through whichever of its types
// it holds, and with several bases these are different addresses: each one is ended.
void KillOwned(const Corvane::UI::NodeView& view) {
    std::array<const void*, 3> owners = {
        dynamic_cast<const void*>(&view),
        static_cast<const void*>(&view),
        static_cast<const void*>(static_cast<const Corvane::IEventsOwner*>(&view)),
    };
    auto end = owners.end();
    for (auto it = owners.begin(); it != end; ++it) end = std::remove(it + 1, end, *it);
    std::span<const void* const> distinct(owners.begin(), end);
    LumoTimer::TimeEx::KillTimers(distinct);
    LumoTween::Tween::KillTweens(distinct);
}

}  // namespace

void AOTView::OnClearFields() {
    UIView::OnClearFields();
    KillOwned(*this);
}

void AOTWidget::OnClearFields() {
    NodeView::OnClearFields();
    KillOwned(*this);
}

}  // namespace AOT
